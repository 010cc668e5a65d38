// The contract-text index gives exactly the rows of the plain LIKE scan, in the same order,
// before and after contracts are changed, added and deleted through the data module.
#include "common/registerfixture.h"
#include "common/testregistry.h"
#include "common/testserver.h"
#include "contracts/contractsearch.h"
#include "store/schema.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Eleven texts, stored as N1 to N11 in this order; every hit count below is worked from them. abc,
// for one, is in N1, N2 and N3, since ASCII case is ignored, but not in N6, whose Ä and ä differ
// from a.
const char* const Texts[] = {
    "甲方 ABC def 违约金 100%",
    "xabcx 不可抗力",
    "AbC 违约 金",
    "违反约定金额",
    "违约金按日计算 合同内容",
    "Äbc 和 äbc",
    "他说\"好\"; O'Brien C:\\合同",
    "abd aXc a%c",
    "𠀀𠀁𠀂 生僻字",
    "约金100",
    "北京某某有限公司 设备的采购",
};

// Walks the dataset from its first row to the end and collects contract numbers in row order. Two
// results are then equal only with the same rows in the same order.
QStringList numbers(Dataset* q) {
    QStringList out;
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName(QStringLiteral("合同编号"))->asString();
    return out;
}

// Sets the statement's SQL together with its parameters, opens it and returns the contract numbers
// found.
QStringList run(Dataset* q, const ContractSearch::Statement& s) {
    q->setSql(s.sql, s.params);
    q->open();
    return numbers(q);
}

} // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void indexEqualsScan_data() {
        QTest::addColumn<QString>("word");
        // Says whether ContractSearch::indexable accepts the word. The rows show it needs a run of
        // at least three characters free of % and _: 违约 and 设备_采购 are refused, while 约金%100 is
        // accepted through 100.
        QTest::addColumn<bool>("indexed");
        QTest::addColumn<int>("hits"); // as created
        QTest::newRow("lower case") << "abc" << true << 3;
        QTest::newRow("upper case") << "ABC" << true << 3;
        QTest::newRow("Chinese") << "违约金" << true << 2;
        QTest::newRow("two characters") << "违约" << false << 3;
        // 金 occurs in N1, N3, N4, N5 and N10.
        QTest::newRow("one character") << "金" << false << 5;
        // Splitting at _ leaves 违 and 金, one character each, so there is no run to index. The scan
        // finds 违约金 in N1 and N5, but not N3, where two characters stand between 违 and 金.
        QTest::newRow("_ between short runs") << "违_金" << false << 2;
        QTest::newRow("% around a word") << "%违约金%" << true << 2;
        QTest::newRow("% around a short word") << "%约金%" << false << 3;
        QTest::newRow("% inside") << "约金%100" << true << 2;
        // The pieces are a and c de, and the four-character run is enough for the index. Only ABC
        // def in N1 matches, with case ignored.
        QTest::newRow("wildcard with a long run") << "a_c de" << true << 1;
        QTest::newRow("non-ASCII case counts") << "äbc" << true << 1;
        // Quotes, the semicolon and the backslash are matched as plain characters, as they stand
        // in N7.
        QTest::newRow("quotes") << "\"好\"; O'" << true << 1;
        QTest::newRow("backslash") << "C:\\合同" << true << 1;
        QTest::newRow("blank inside") << "金 1" << true << 1;
        // These two characters are four UTF-16 units, yet still too short for the index: length is
        // counted in characters.
        QTest::newRow("beyond the BMP") << "𠀁𠀂" << false << 1;
        QTest::newRow("beyond the BMP, three") << "𠀀𠀁𠀂" << true << 1;
        QTest::newRow("nowhere") << "不存在的词" << true << 0;
        QTest::newRow("short piece, then long") << "北京%有限公司" << true << 1;
        QTest::newRow("short piece, then long, _") << "设备_采购" << false << 1;
        QTest::newRow("long piece, then short") << "有限公司%采购" << true << 1;
        // The pieces are 北, 某某有 and 购. The middle run of three is enough for the index, and N11 is
        // the one match.
        QTest::newRow("two short pieces around a long one") << "北_某某有%购" << true << 1;
    }
    void indexEqualsScan() {
        QFETCH(QString, word);
        QFETCH(bool, indexed);
        QFETCH(int, hits);
        RegisterFixture f;
        int n = 0;
        for (const char* text : Texts)
            f.exec(QStringLiteral("INSERT INTO Compact (合同编号, 合同内容) VALUES (?, ?)"),
                   {QStringLiteral("N%1").arg(++n), QString::fromUtf8(text)});
        // A contract with no text must be missed by both the index and the scan.
        f.exec(QStringLiteral("INSERT INTO Compact (合同编号) VALUES ('N-empty')"));
        TDMod& dm = f.openModule();
        // Opening the module must leave the text index in the schema.
        QVERIFY(Schema::hasTextIndex(dm.database().connection()));
        Dataset* q = dm.TBQuery;
        // a server's trigram index serves the LIKE itself, with no table of its own
        const TextMatch match = TextMatch::of(dm.database().connection());
        QCOMPARE(match.hasIndexTable(), !TestServer::active());
        // Checks the indexed statement against a scan for the same word at the register's current
        // state. when names the moment in a failure message.
        auto compare = [&](const char* when) {
            const auto viaIndex = ContractSearch::single(ContractSearch::Content, word, match);
            // The index table appears in the SQL only for an indexable word, and only where the
            // store keeps such a table.
            QCOMPARE(viaIndex.sql.contains(Schema::TextIndex), indexed && match.hasIndexTable());
            QCOMPARE(ContractSearch::indexable(word), indexed);
            // The scan runs first, so q is left holding the indexed query's rows.
            const QStringList scanned =
                run(q, ContractSearch::single(ContractSearch::Content, word, match.withoutIndex()));
            QVERIFY2(run(q, viaIndex) == scanned, when);
        };
        compare("as created");
        // This counts the rows of the indexed query, the last one compare ran.
        QCOMPARE(q->recordCount(), hits);

        // A change of text, a new contract and a deletion, all through the contract dataset.
        Dataset* c = dm.TBCompacter;
        // N1 loses 违约金 and keeps ABC, so its index entries must change with its text.
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("N1")));
        c->edit();
        c->fieldByName(QStringLiteral("合同内容"))->setValue(QStringLiteral("已改为 ABC 与 违约"));
        QVERIFY(c->post());
        // The new text holds the word itself. Any LIKE pattern matches its own text, since % and _
        // also stand for themselves, so N-new must be found.
        c->append();
        c->fieldByName(QStringLiteral("合同编号"))->setValue(QStringLiteral("N-new"));
        c->fieldByName(QStringLiteral("合同内容"))
            ->setValue(QStringLiteral("新增 abc 违约金 %1 金 1").arg(word));
        QVERIFY(c->post());
        // N5 is removed through the module's delete, so it must leave the index as well.
        QVERIFY(c->locate(QStringLiteral("合同编号"), QStringLiteral("N5")));
        dm.deleteContract();
        compare("after edits");
        // A contract written after opening must be reached through the index, not only through the
        // scan.
        QVERIFY(run(q, ContractSearch::single(ContractSearch::Content, word, match))
                    .contains(QStringLiteral("N-new")));
    }

    // Random criteria, alone and combined with a contract name, over random contract texts:
    // the index gives the rows of the plain scan, and the search never brings the program down.
    void randomCriteriaGiveTheScansRows() {
        RegisterFixture f;
        // A fixed seed makes every run draw the same texts and criteria, so a failure can be
        // repeated.
        QRandomGenerator random(20261211);
        // Wildcards, a backslash, both quote marks and a blank are among the letters, so texts and
        // criteria contain them.
        const QString letters = QStringLiteral("北京有限公司设备采购aAbB %_\\\"'");
        auto randomText = [&](int longest) {
            QString text;
            // The length is drawn from 0 to longest inclusive, so empty texts and criteria occur.
            for (int n = int(random.bounded(longest + 1)); n > 0; --n)
                text += letters.at(random.bounded(letters.size()));
            return text;
        };
        QStringList texts;
        // Every tenth contract (i = 0, 10, 20, 30) is stored with a null text. Its drawn text
        // still goes into texts, so pieces cut from it may find nothing.
        for (int i = 0; i < 40; ++i) {
            texts << randomText(30);
            f.exec(QStringLiteral(
                       "INSERT INTO Compact (合同编号, 合同名称, 合同内容) VALUES (?, ?, ?)"),
                   {QStringLiteral("N%1").arg(i), randomText(4),
                    i % 10 ? QVariant(texts.last()) : QVariant(QMetaType(QMetaType::QString))});
        }
        // Half the criteria are pieces of stored texts with wildcards let in, so they find rows.
        auto criterion = [&] {
            if (random.bounded(2))
                return randomText(12);
            const QString& text = texts.at(random.bounded(texts.size()));
            // from may equal the text's length, and a piece has at most eleven characters, so a
            // piece can be empty.
            const int from = int(random.bounded(text.size() + 1));
            QString piece = text.mid(from, random.bounded(12));
            // About one character in five becomes % or _.
            for (QChar& c : piece)
                if (random.bounded(5) == 0)
                    c = random.bounded(2) ? u'%' : u'_';
            return piece;
        };
        TDMod& dm = f.openModule();
        Dataset* q = dm.TBQuery;
        const TextMatch match = TextMatch::of(dm.database().connection());
        const TextMatch scan = match.withoutIndex();
        int found = 0;
        for (int i = 0; i < 300; ++i) {
            const QString word = criterion();
            ContractSearch::Criteria criteria;
            criteria[ContractSearch::Content] = word;
            // Every third criterion adds a name of none or one letter, so the index is also tried
            // inside a combined condition.
            if (i % 3 == 0)
                criteria[ContractSearch::Name] = randomText(1);
            const QStringList scanned =
                run(q, ContractSearch::single(ContractSearch::Content, word, scan));
            // Each word is checked alone and within combined criteria, and a failure prints the
            // word.
            QVERIFY2(run(q, ContractSearch::single(ContractSearch::Content, word, match)) ==
                         scanned,
                     qPrintable(word));
            QVERIFY2(run(q, ContractSearch::combined(criteria, match)) ==
                         run(q, ContractSearch::combined(criteria, scan)),
                     qPrintable(word));
            found += scanned.isEmpty() ? 0 : 1;
        }
        QVERIFY(found > 100); // the criteria found rows often enough to mean something
    }
};
QINTARA_TEST(TestSearchIndex)
#include "tst_searchindex.moc"
