#pragma once
/* Binary interface of the extraction engine library DelZip179.dll.
 *
 * The ZIP component loads the library by path, looks up the six exports
 * below by their plain names and calls DZ_UnzExec once per extraction. The
 * engine reports back through one callback, synchronously, on the caller's
 * thread. This header is the whole contract between the two; keep it small
 * and only ever add fields at the end of the structures (both carry their
 * own size, so an older caller keeps working with a newer engine).
 *
 * Texts and paths cross the boundary as NUL-terminated UTF-8 on every
 * platform, so the same engine code runs natively in the tests and in
 * setuptool. The component converts its wide (UTF-16) paths before the call
 * and the engine's texts after it. Entry names in reports are the names as
 * stored in the archive, decoded to UTF-8, with "/" between folder names.
 */
#include <stdint.h>

#ifdef _WIN32
#define DZ_API __stdcall
#else
#define DZ_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Version that DZ_Version returns; the component accepts 179 to 300. */
#define DZ_ENGINE_VERSION 179

/* Options (DZExecParams.options). */
/* Keep the stored folder names, creating missing folders below the base
 * folder. */
#define DZ_OPT_DIR_NAMES 0x1u
/* Replace existing files without asking; when not set they are skipped
 * (DZ_E_EXISTS). */
#define DZ_OPT_OVERWRITE 0x2u

/* What a report carries (DZReport.kind). */
enum {
  DZ_REPORT_TOTAL = 1,    /* bytes: total uncompressed size of the batch; sent
                             once, before the first entry */
  DZ_REPORT_PROGRESS = 2, /* bytes: uncompressed bytes written since the last
                             progress report; 0 while the engine waits for a
                             file that another program holds, so the caller
                             can pass its window messages */
  DZ_REPORT_MESSAGE = 3,  /* error: error number (0 = informational, only with
                             verbose or trace), text: what happened, entry:
                             the entry concerned or null */
  DZ_REPORT_SKIPPED = 4,  /* error: reason (one of DZ_E_*), entry: the entry
                             that was not written; always follows the
                             DZ_REPORT_MESSAGE that explains it */
  DZ_REPORT_PASSWORD = 5  /* entry: the entry that the password did not open.
                             The callback may write another password into
                             answer (at most answer_size bytes, NUL included);
                             leaving it empty answers none. */
};

/* Error numbers of the engine's reports. All fit in eight bits. */
enum {
  DZ_E_OPEN = 1,           /* the archive cannot be opened or read */
  DZ_E_NOT_ZIP = 2,        /* no end-of-central-directory record */
  DZ_E_DIRECTORY = 3,      /* the central directory is damaged or truncated */
  DZ_E_LOCAL_HEADER = 4,   /* a local header is missing or disagrees with the
                              central directory */
  DZ_E_PASSWORD = 5,       /* the password does not open the entry */
  DZ_E_DATA = 6,           /* compressed data damaged or truncated */
  DZ_E_CRC = 7,            /* CRC-32 of the written data does not match */
  DZ_E_SIZE = 8,           /* data larger or smaller than the entry declares */
  DZ_E_UNSAFE_NAME = 9,    /* the name would land outside the base folder */
  DZ_E_METHOD = 10,        /* compression method or encryption not supported */
  DZ_E_CREATE_FOLDER = 11, /* a folder below the base cannot be created */
  DZ_E_WRITE = 12,         /* the file cannot be created, written or replaced */
  DZ_E_BASE_FOLDER = 13,   /* the base folder does not exist */
  DZ_E_EXISTS = 14,        /* the file exists and DZ_OPT_OVERWRITE is off */
  DZ_E_NO_ROOM = 15        /* the declared sizes do not fit on the volume of
                              the base folder; nothing was written */
};

/* Results of DZ_UnzExec and DZ_ZipExec below zero. Problems with the archive
 * or its entries are reported through the callback instead, and the call
 * still returns the number of entries written. */
enum {
  DZ_RESULT_CANCELLED = -1, /* DZ_Abort was called during the batch */
  DZ_RESULT_NO_MEMORY = -4,
  DZ_RESULT_BAD_PARAMS = -5,  /* null block, size too small, no archive or
                                 no base folder */
  DZ_RESULT_UNSUPPORTED = -6, /* DZ_ZipExec: this engine does not pack */
  DZ_RESULT_INTERNAL = -7     /* an unexpected failure inside the engine */
};

typedef struct DZReport {
  uint32_t size;     /* sizeof(DZReport) as the engine knows it */
  int32_t kind;      /* DZ_REPORT_* */
  int32_t error;     /* error number or reason; 0 when none */
  int64_t bytes;     /* DZ_REPORT_TOTAL and DZ_REPORT_PROGRESS */
  const char* text;  /* UTF-8 or null */
  const char* entry; /* UTF-8 entry name or null */
  char* answer;      /* DZ_REPORT_PASSWORD only, else null */
  uint32_t answer_size;
} DZReport;

/* The report is valid only during the call. To stop the batch, call
 * DZ_Abort from inside the callback. */
typedef void(DZ_API* DZCallback)(const DZReport* report, void* user);

typedef struct DZExecParams {
  uint32_t size;              /* sizeof(DZExecParams) as the caller knows it */
  const char* archive;        /* UTF-8 path of the archive */
  const char* base_folder;    /* UTF-8 path of an existing folder; a trailing
                                 separator is allowed. It is never created. */
  uint32_t options;           /* DZ_OPT_* */
  const char* password;       /* the password's bytes exactly as stored, any
                                 trailing blank included; null = none. The
                                 engine never reports or keeps it. */
  int32_t password_req_count; /* how many times in this batch the engine may
                                 ask for another password (0 = never) */
  int32_t verbose;            /* nonzero: informational messages */
  int32_t trace;              /* nonzero: trace messages as well */
  void* owner_window;         /* HWND of the caller; unused, the engine never
                                 shows a window */
  const char* const* names;   /* entries to extract, as stored ("/" or "\"
                                 between folder names); null or none = all */
  int32_t name_count;
  DZCallback callback; /* may be null */
  void* user;          /* passed back to the callback */
} DZExecParams;

/* Unpacks the archive into the base folder. Returns the number of entries
 * written (folder entries included), or a DZ_RESULT_* code. */
int32_t DZ_API DZ_UnzExec(const DZExecParams* params);
/* Packing is done by setuptool, not the library: returns
 * DZ_RESULT_UNSUPPORTED. */
int32_t DZ_API DZ_ZipExec(const DZExecParams* params);
/* DZ_ENGINE_VERSION. */
int32_t DZ_API DZ_Version(void);
/* Build number of this engine: major, minor, release and build as
 * MMmmrrbb in decimal (1790101 for 1.79.1.1). */
int32_t DZ_API DZ_PrivVersion(void);
/* Asks the running batch to stop before its next block of data; the call
 * in progress then returns DZ_RESULT_CANCELLED. */
void DZ_API DZ_Abort(void);
/* Full path of the library file, UTF-8; valid while it is loaded. */
const char* DZ_API DZ_Path(void);

#ifdef __cplusplus
}
#endif
