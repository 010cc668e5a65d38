#pragma once
// Contracts brought in from a spreadsheet: every row read and checked by the editor's own
// rules into a plan that says, row by row, what would happen and why, before anything is
// written; then the plan written in one transaction, all or nothing, with the history a save
// leaves. Instalments come from a second sheet keyed by 合同编号 and go to the receivable or
// payable schedule as the contract's 收付类型 says.
#include "core/currency.h"
#include "register/import/importcolumns.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <vector>

class ContractHistory;
class Database;

class ContractImport {
public:
    // A contract number the register holds already: left as it is, or its fields set from the
    // row.
    enum class Existing { Skip, Update };
    // Partners and departments the register lacks: made, or the rows naming them refused.
    enum class Missing { Make, Refuse };
    struct Options {
        Existing existing = Existing::Skip;
        Missing missing = Missing::Make;
    };

    struct Instalment {
        int line = 0;
        std::map<QString, QVariant> values; // receivable column names, canonical values
    };
    struct Row {
        enum class Action { Add, Update, Skip, Refuse };
        int line = 0; // as the spreadsheet numbers it, from 1
        QString number;
        Action action = Action::Refuse;
        QString reason;                     // why refused or skipped
        std::map<QString, QVariant> values; // the contract's columns, canonical values
        QString partnerName;  // a partner to make, by name; empty when it is in the register
        QString partnerShown; // the partner's name, as the user knows it
        std::vector<Instalment> instalments;
    };
    struct Plan {
        std::vector<Row> rows;
        QStringList newPartners;              // by name, in the order first named
        QHash<QString, QString> givenNumbers; // a new partner's number as the sheet gives it
        QStringList newDepartments;
        int count(Row::Action action) const;
    };

    explicit ContractImport(Database& db) : m_db(db) {}

    // What importing the sheets would do; reads the register, writes nothing.
    Plan plan(const Sheet& contracts, const ImportColumns::Layout& layout, const Sheet* instalments,
              const ImportColumns::Layout* instalmentLayout, const Options& options);

    // Done and total rows; false cancels.
    using Progress = std::function<bool(int done, int total)>;
    // Writes the plan's added and updated contracts, their instalments and the partners and
    // departments they need, in one transaction, with history under the history's operator;
    // 录入 and 录入日期 of a new contract default to that operator and today, 修改 of an
    // updated one to the operator. False when cancelled: nothing was written. Throws DataError
    // when the register refuses a write (nothing is written then either).
    bool write(const Plan& plan, ContractHistory& history, const Progress& progress = {});

private:
    Database& m_db;
};
