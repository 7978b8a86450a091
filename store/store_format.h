#pragma once
// The store file's format, as every connection and the compaction copy must agree on it: pages of
// 8 KiB, and the page key made from the password as SQLCipher 3 makes it (PBKDF2-HMAC-SHA1,
// 64 000 rounds, over the file's first 16 bytes, its salt).
namespace db {

// Every store file is written in pages of 8 KiB (each page is encrypted and authenticated on
// its own; larger pages mean fewer of them). Every connection, and the compaction copy, must
// use the same size to read the file.
inline constexpr char kPageSizePragma[] = "PRAGMA cipher_page_size = 8192";
inline constexpr char kCopyPageSizePragma[] = "PRAGMA qhcopy.cipher_page_size = 8192";
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;
inline constexpr int kKdfRounds = 64000;

}  // namespace db
