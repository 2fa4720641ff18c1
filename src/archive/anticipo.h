#pragma once
// A file layer for read-only connections: while a read holds its lock on an
// archive in rollback-journal mode, pages are served from a window of the
// file read ahead in one call, not one system call per page. Nothing is
// kept past the lock, and an archive whose log uses shared memory (WAL) is
// read page by page as usual.

namespace ztr {

// The layer's name for sqlite3_open_v2; registered on the first call (the
// library initialised), null when it cannot be.
const char *VfsLetturaAnticipata();

} // namespace ztr
