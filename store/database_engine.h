#pragma once
// The database engine: RAII C++ over SQLCipher, an encrypted SQLite. Only the store talks to
// SQLCipher; everything above it uses these classes. This header brings in the whole engine:
//
// - store/connection.h: a Connection opens one store file with its password. The password is
//   handed to the engine as a key, never spliced into a statement. A wrong password or a
//   damaged, random or foreign file is found at open, not at the first read.
// - store/statement.h: every statement is prepared and takes its values through bound parameters.
// - store/store_lock.h: every connection holds a shared advisory lock (flock) on the store file
//   for its lifetime; compaction holds it exclusively, so it never replaces a store that another
//   program (or another connection of this one) has open.
// - store/template_key.h, store/key_set.h: the case-folded digest that identifies a key, and the
//   set of the digests a recording has met.
// - store/page_key.h: the page key derived from the password once per store and run.
// - store/template_table.h: the table CSS and its queries; text compared there ignores letter
//   case, ASCII and the rest of Unicode (simple case folding), also across embedded NUL characters.
// - store/compaction.h: the compacted copy put in the store's place in one step.
// - store/new_store.h: a new store built under a temporary name, moved into place only where
//   nothing is.
#include "store/compaction.h"
#include "store/connection.h"
#include "store/key_set.h"
#include "store/new_store.h"
#include "store/page_key.h"
#include "store/statement.h"
#include "store/store_lock.h"
#include "store/template_key.h"
#include "store/template_table.h"
