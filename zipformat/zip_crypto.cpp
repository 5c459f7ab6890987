/*
 * Encrypts and decrypts buffers in place with a key stream that depends on the password and on
 * every plain byte so far. The keys persist between calls, so a stream may be split into buffers
 * but must be processed in order, from its encryption header on. A separate stream needs a new
 * object.
 */
#include "zipformat/zip_crypto.h"

#include <array>

#include "zipformat/zip_format.h"

namespace zipformat {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Reflected CRC-32, low bit first: 128 shifts down to 1 in seven rounds, and the eighth makes
    // table[128] 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

inline uint32_t CrcStep(uint32_t crc, uint8_t b) {
  return kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

}  // namespace

// The keys live in locals while a buffer is processed: the data bytes may
// alias anything, so keys kept in members would be reloaded every byte.
struct ZipCrypto::Keys {
  uint32_t k0, k1, k2;

  uint8_t Stream() const {
    // The 16-bit mask keeps the product within 32 bits: at most 65535 * 65534.
    const uint32_t t = (k2 | 2) & 0xFFFF;
    return static_cast<uint8_t>((t * (t ^ 1)) >> 8);
  }
  void Update(uint8_t plain) {
    // The order matters: k1 takes the new k0, and k2 the new k1.
    k0 = CrcStep(k0, plain);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = CrcStep(k2, static_cast<uint8_t>(k1 >> 24));
  }
};

ZipCrypto::ZipCrypto(std::string_view password) {
  Keys k{0x12345678u, 0x23456789u, 0x34567890u};
  for (const char c : password) k.Update(static_cast<uint8_t>(c));
  Store(k);
}

ZipCrypto::Keys ZipCrypto::Load() const { return Keys{keys_[0], keys_[1], keys_[2]}; }

void ZipCrypto::Store(const Keys& k) {
  keys_[0] = k.k0;
  keys_[1] = k.k1;
  keys_[2] = k.k2;
}

void ZipCrypto::Decrypt(uint8_t* data, size_t n) {
  Keys k = Load();
  for (size_t i = 0; i < n; ++i) {
    const uint8_t plain = data[i] ^ k.Stream();
    k.Update(plain);
    data[i] = plain;
  }
  Store(k);
}

void ZipCrypto::Encrypt(uint8_t* data, size_t n) {
  Keys k = Load();
  for (size_t i = 0; i < n; ++i) {
    // Saved before the byte is overwritten, because the keys must be stirred with plain text, as
    // in Decrypt.
    const uint8_t plain = data[i];
    data[i] = plain ^ k.Stream();
    k.Update(plain);
  }
  Store(k);
}

uint8_t EncryptionCheckByte(uint16_t flags, uint16_t mod_time, uint32_t crc32) {
  if (flags & zipformat::kFlagDataDescriptor) return static_cast<uint8_t>(mod_time >> 8);
  return static_cast<uint8_t>(crc32 >> 24);
}

}  // namespace zipformat
