#pragma once
// SQLite's sum() stops a query with "integer overflow" once a total of whole numbers leaves the
// 64-bit range, which the partner totals of a register may. On the program's own connections
// sum() adds whole numbers exactly instead, in 128 bits, and gives a total beyond 64 bits as
// its digits (text), which a Total field reads. Programs that open the file themselves keep
// SQLite's own sum(); every other result is the same as theirs.
struct sqlite3;

namespace ExactSum {

void install(sqlite3* db);

} // namespace ExactSum
