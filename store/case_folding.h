#pragma once
// The comparison of the template table's key: letter case ignored, ASCII and the rest of Unicode
// (simple case folding), lengths explicit so that texts differing after a NUL character differ.
// Registered with every connection as the collation QHNOCASE.
namespace db {

inline constexpr char kCollation[] = "QHNOCASE";

// An SQLite collation function over two UTF-8 texts: <0, 0 or >0.
int foldedCompare(void*, int n1, const void* p1, int n2, const void* p2);

}  // namespace db
