/*
 * Implements the import command. It parses the command line and reads every sheet of the file.
 * ImportColumns then picks the contracts sheet and an optional instalments sheet. The import is
 * planned against the opened register, and the plan is written with a history under the operator's
 * name unless --dry-run is given. Refused rows and a summary are printed last. The plan is made
 * before any writing, so a dry run prints the counts a real run would write.
 */
#include "importcommand.h"

#include "core/dataerror.h"
#include "register/contracthistory.h"
#include "register/import/contractimport.h"
#include "store/database.h"

#include <cstdio>

namespace ImportCommand {

const char* const Usage =
    "  qintara-db import PATH FILE [--sheet N] [--update] [--refuse-missing]\n"
    "                             [--operator NAME] [--dry-run]\n"
    "                             contracts from FILE (.xlsx, .xls or .csv) into the register;\n"
    "                             N: the contracts' sheet, from 1; instalments are read from\n"
    "                             another sheet with their headers. Numbers the register holds\n"
    "                             are skipped, or updated with --update; partners and\n"
    "                             departments it lacks are made, or their rows refused with\n"
    "                             --refuse-missing. Refused rows are printed; exits 3 when\n"
    "                             there were some, 1 when nothing could be written.\n";

namespace {

struct Arguments {
    QString path, file;
    // -1 leaves the choice of sheet to ImportColumns; --sheet stores its number less one.
    int sheet = -1;
    ContractImport::Options options;
    // Used when --operator is not given.
    QString operatorName = QStringLiteral("导入");
    bool dryRun = false;
};

int fail(const QString& message) {
    std::fprintf(stderr, "qintara-db: %s\n", qUtf8Printable(message));
    return 1;
}

// Empty when the arguments are sound, else what is wrong with them.
QString parse(const QStringList& args, Arguments& a) {
    // An option that needs a value but comes last, such as a trailing --sheet, falls through to
    // "unexpected argument". The first two plain arguments become PATH and FILE in that order; a
    // third one is refused.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--sheet") && hasValue) {
            bool ok = false;
            // "--sheet 0" becomes -1 and is refused like text that is not a number.
            a.sheet = args[++i].toInt(&ok) - 1;
            if (!ok || a.sheet < 0)
                return QStringLiteral("--sheet needs a sheet number from 1");
        } else if (arg == QLatin1String("--operator") && hasValue) {
            a.operatorName = args[++i];
        } else if (arg == QLatin1String("--update")) {
            a.options.existing = ContractImport::Existing::Update;
        } else if (arg == QLatin1String("--refuse-missing")) {
            a.options.missing = ContractImport::Missing::Refuse;
        } else if (arg == QLatin1String("--dry-run")) {
            a.dryRun = true;
        } else if (!arg.startsWith(QLatin1String("--")) && a.path.isEmpty()) {
            a.path = arg;
        } else if (!arg.startsWith(QLatin1String("--")) && a.file.isEmpty()) {
            a.file = arg;
        } else {
            return QStringLiteral("unexpected argument %1").arg(arg);
        }
    }
    return a.path.isEmpty() || a.file.isEmpty() ? QStringLiteral("import needs PATH and FILE")
                                                : QString();
}

void print(const ContractImport::Plan& plan, bool dryRun) {
    // Refused rows are listed first with their line and contract number; one summary line follows,
    // marked when nothing was written.
    for (const ContractImport::Row& row : plan.rows)
        if (row.action == ContractImport::Row::Action::Refuse)
            std::printf("第 %d 行 %s：%s\n", row.line, qUtf8Printable(row.number),
                        qUtf8Printable(row.reason));
    using Action = ContractImport::Row::Action;
    std::printf(
        "%s新增 %d 份，更新 %d 份，跳过 %d 份，拒绝 %d 份；新往来单位 %lld 个，新部门 %lld 个\n",
        dryRun ? "（试运行，未写入）" : "", plan.count(Action::Add), plan.count(Action::Update),
        plan.count(Action::Skip), plan.count(Action::Refuse), qlonglong(plan.newPartners.size()),
        qlonglong(plan.newDepartments.size()));
}

} // namespace

int run(const QStringList& args) {
    Arguments a;
    // Bad arguments print only the message, without the usage text, and give exit code 2.
    if (const QString why = parse(args, a); !why.isEmpty()) {
        std::fprintf(stderr, "qintara-db: %s\n", qUtf8Printable(why));
        return 2;
    }
    try {
        const QList<Sheet> sheets = SheetFile::read(a.file);
        const ImportColumns::Choice choice = ImportColumns::choose(sheets, a.sheet);
        // A negative index means no sheet had recognisable contract headers.
        if (choice.contracts < 0)
            return fail(QStringLiteral("%1：找不到合同编号等列标题").arg(a.file));
        Database db;
        db.open(a.path);
        ContractImport import(db);
        // The instalments sheet is optional; without one the plan gets a null sheet.
        const Sheet* instalments =
            choice.instalments >= 0 ? &sheets.at(choice.instalments) : nullptr;
        const ContractImport::Plan plan =
            import.plan(sheets.at(choice.contracts), choice.contractLayout, instalments,
                        &choice.instalmentLayout, a.options);
        // Only a real run opens a history and writes; the printed plan is the same either way.
        if (!a.dryRun) {
            ContractHistory history(db);
            history.setOperatorName(a.operatorName);
            import.write(plan, history);
        }
        print(plan, a.dryRun);
        // 3 as soon as any row was refused, even when the other rows were written.
        return plan.count(ContractImport::Row::Action::Refuse) > 0 ? 3 : 0;
    } catch (const DataError& e) {
        return fail(QStringLiteral("%1：%2").arg(a.file, e.text()));
    }
}

} // namespace ImportCommand
