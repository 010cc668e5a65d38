#pragma once
// A restore of a register file: the picked file is copied beside the live one and checked
// there while the live register stays open and untouched, flushed, then swapped in by renames;
// any failure puts the previous register back and opens it again. A start after the program
// was stopped half-way finishes or undoes the swap (recover).
#include "platform/durablefile.h"
#include "store/registerswap.h"

#include <QString>

class Database;

namespace FileSwap {

// Replaces the register open on db by a copy of picked; throws as RegisterRestore::run.
void run(Database& db, const QString& picked, RegisterSwap::Host& host,
         const DurableFile::Progress& progress);

// What a start found of a restore that was stopped half-way, and did with it.
enum class Recovered {
    Nothing,   // no restore was under way
    Untouched, // stopped before the register was touched: it stays as it was
    PutBack,   // stopped during the swap: the previous register is back
    Restored,  // stopped after the swap: the restored register stays
};
// Before the register is opened: when a restore was stopped half-way, leaves at livePath
// either the previous register or the complete restored one, and no file of the restore
// beside it.
Recovered recover(const QString& livePath);

// The names of the restore's own files beside the live one.
QString asideName(const QString& livePath, const QString& token);
QString incomingName(const QString& livePath, const QString& token);

} // namespace FileSwap
