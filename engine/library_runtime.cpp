// Linked into DelZip179.dll only: the few services its static C++ runtime
// asks for, given here directly, so that the library does not carry the
// parts of the runtime that would otherwise provide them.
//
// - The standard containers report a size beyond their reach or a failed
//   allocation through std::__throw_*. The runtime's own versions build
//   std::length_error and its kin, which brings in a second string type,
//   number formatting and random_device: some 55 KB. Inside the library
//   every such exception ends at DZ_UnzExec's catch, which tells only a
//   failed allocation (DZ_RESULT_NO_MEMORY) from the rest
//   (DZ_RESULT_INTERNAL); these throw exactly what keeps that answer.
// - The exception runtime asks its thread layer for a run-once (the
//   unwinder's register table) and a thread-local slot with a destructor
//   (each thread's exception state). The toolchain's thread layer is the
//   POSIX one, some 30 KB; Windows gives both. The slot is the one the
//   Win32 thread model of the same runtime uses: TlsAlloc, with the
//   destructor run by the C runtime as each thread leaves the library.
#include <windows.h>

#include <cerrno>
#include <exception>
#include <new>

namespace {

// What the library's callers see as DZ_RESULT_INTERNAL.
class RuntimeFault : public std::exception {
 public:
  const char* what() const noexcept override { return "runtime fault"; }
};

}  // namespace

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_alloc(); }
void __throw_bad_function_call() { throw RuntimeFault(); }
void __throw_invalid_argument(const char*) { throw RuntimeFault(); }
void __throw_length_error(const char*) { throw RuntimeFault(); }
void __throw_logic_error(const char*) { throw RuntimeFault(); }
void __throw_out_of_range(const char*) { throw RuntimeFault(); }
void __throw_out_of_range_fmt(const char*, ...) { throw RuntimeFault(); }

}  // namespace std

// The C runtime's list of thread-local destructors, run for a thread when
// it ends while the library is loaded (the Win32 thread model's own road).
extern "C" int __mingwthr_key_dtor(DWORD key, void (*destructor)(void*));

extern "C" {

// POSIX's types as the toolchain's thread layer declares them.
using pthread_once_t = long;
using pthread_key_t = unsigned;

int pthread_once(pthread_once_t* once, void (*run)(void)) {
  enum : LONG { kNotRun = 0, kRunning = 1, kDone = 2 };
  volatile LONG* state = once;
  if (InterlockedCompareExchange(state, kRunning, kNotRun) == kNotRun) {
    run();
    InterlockedExchange(state, kDone);
    return 0;
  }
  // Another thread runs it: it is short (a table of a few entries).
  while (InterlockedCompareExchange(state, kDone, kDone) != kDone) SwitchToThread();
  return 0;
}

int pthread_key_create(pthread_key_t* key, void (*destructor)(void*)) {
  const DWORD index = TlsAlloc();
  if (index == TLS_OUT_OF_INDEXES) return EAGAIN;
  if (destructor && __mingwthr_key_dtor(index, destructor) != 0) {
    TlsFree(index);
    return ENOMEM;
  }
  *key = index;
  return 0;
}

void* pthread_getspecific(pthread_key_t key) {
  // TlsGetValue sets the last error; a caller's error code stays as it was.
  const DWORD error = GetLastError();
  void* value = TlsGetValue(key);
  SetLastError(error);
  return value;
}

int pthread_setspecific(pthread_key_t key, const void* value) {
  return TlsSetValue(key, const_cast<void*>(value)) ? 0 : EINVAL;
}

}  // extern "C"
