// The stand-in protection module "protection" (protection.so): its classes, how they are made and
// where it keeps its key.
//
// The module exports `oruGetObjectFactory` (oru::GetObjectFactoryFunction): for one of the class ids
// below it hands out that class's object factory with one reference (any other id: 0x80000100 "Class
// not found"; a null out place: 0x80000046). The factory's CreateInstance builds a new object for
// each call (it keeps nothing of the locator) and answers the interface asked for; each class answers
// 0 and its one service interface. A component manifest names the module with the class id and the
// service's interface id.
//
//   class id     service                              interface
//   0x5eb7c0de   text codec (oru::ITextCodec)         0x009eafab
//   0x5eb7da7a   data protection (oru::IDataProtection) 0xfed059e5
//
// Protection is AES-256-GCM (libgcrypt) under a random key of the user (32 bytes from
// GCRY_VERY_STRONG_RANDOM), kept in "~/.trp/protection.key" (file 0600, folder 0700) under the home
// folder ($HOME, else the user's entry in the password database). The protected form of n bytes is
// 1 + 12 + n + 16 bytes: the version byte 0x01, a random nonce, the ciphertext, the GCM tag; the
// version byte is authenticated as additional data. What does not carry our version, is too short, or
// fails the tag check (changed, or made under another key) is refused.
#pragma once

#include <cstdint>

namespace protection_module {

constexpr std::uint32_t text_codec_clsid = 0x5eb7c0de;
constexpr std::uint32_t data_protection_clsid = 0x5eb7da7a;

// The key's folder under the home folder and its file in that folder.
constexpr const char key_folder_name[] = ".trp";
constexpr const char key_file_name[] = "protection.key";
constexpr std::uint32_t key_size = 32;

// The protected form.
constexpr std::uint8_t format_version = 0x01;
constexpr std::uint32_t nonce_size = 12;
constexpr std::uint32_t tag_size = 16;

} // namespace protection_module
