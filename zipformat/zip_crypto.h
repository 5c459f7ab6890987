#pragma once
// The ZIP format's traditional PKWARE encryption: three keys stirred by
// every plain byte. Weak by today's standards, but the archives the setup
// fetches use it and Info-ZIP unzip must open what setuptool packs.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zipformat {

class ZipCrypto {
 public:
  explicit ZipCrypto(std::string_view password);
  // In place; the buffer holds cipher text before and plain text after.
  void Decrypt(uint8_t* data, size_t n);
  void Encrypt(uint8_t* data, size_t n);

 private:
  struct Keys;
  Keys Load() const;
  void Store(const Keys& k);

  uint32_t keys_[3];
};

// The byte that the last of the 12 encryption-header bytes must decrypt to:
// the high byte of the time field when sizes and CRC follow the data in a
// descriptor (flag bit 3), else the high byte of the CRC-32.
uint8_t EncryptionCheckByte(uint16_t flags, uint16_t mod_time, uint32_t crc32);

}  // namespace zipformat
