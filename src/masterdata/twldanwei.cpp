/*
 * Builds the partners window on the shared master-data window: a grid over TBServer sorted by
 * ScNum, and a panel of six text boxes and two kind check boxes, each linked to its field in
 * bindPanel. An add first gets a proposed number: mayAdd derives it from the highest stored number
 * and keeps it in m_proposal, and appended writes it into the new row. Confirm refuses a blank
 * number or name, then saves and requeries. Closing reloads the contract editor's partner list,
 * and pick hands the chosen number to that editor.
 */
#include "twldanwei.h"

#include "components/dbgrid.h"
#include "contracts/tformaddcom.h"
#include "core/nextcompactno.h"
#include "platform/dialogs.h"
#include "register/tdmod.h"
#include "shell/appcontext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString Number = QStringLiteral("ScNum");

MasterDataLook look() {
    MasterDataLook l;
    l.objectName = QStringLiteral("WLDanWei");
    l.caption = QStringLiteral(" 往来单位管理");
    l.dataset = &TDMod::TBServer;
    l.gridName = QStringLiteral("wwDBGrid1");
    l.columns = {{Number, QStringLiteral("往来单位编号"), 18},
                 {QStringLiteral("ScName"), QStringLiteral("往来单位名称"), 30},
                 {QStringLiteral("联系人"), {}, 30},
                 {QStringLiteral("联系电话"), {}, 30},
                 {QStringLiteral("地址邮编"), {}, 50},
                 {QStringLiteral("简称"), {}, 15},
                 {QStringLiteral("客户"), {}, 10},
                 {QStringLiteral("供应商"), {}, 10}};
    l.width = 760;
    l.gridHeight = 300;
    l.editHeight = 169;
    l.pickHint = QStringLiteral("双击即可选中该单位名称");
    l.add = {QStringLiteral("Button1"), QStringLiteral("添 加")};
    l.modify = {QStringLiteral("Button4"), QStringLiteral("修 改")};
    l.remove = {QStringLiteral("Button2"), QStringLiteral("删 除")};
    l.exit = {QStringLiteral("Button3"), QStringLiteral("退 出")};
    l.confirm = {QStringLiteral("Button5"), QStringLiteral("确 定")};
    l.cancel = {QStringLiteral("Button6"), QStringLiteral("取 消")};
    l.deleteCaption = QStringLiteral("删除记录");
    l.deleteText = QStringLiteral("确定删除编号为：");
    l.deleteField = Number;
    l.suspendWhileEditing = true;
    l.keyField = Number;
    l.references = {{QStringLiteral("Compact"), QStringLiteral("SCNum"), true},
                    {QStringLiteral("StampTax"), QStringLiteral("SCNum"), false}};
    l.inUseText = QStringLiteral("编号为%1的往来单位已被%2份合同使用，不能删除！");
    return l;
}

} // namespace

// The base class creates the buttons from look(); these members only alias them, so buildPanel can
// place Button5 and Button6.
TWLDanWei::TWLDanWei(QWidget* parent) : MasterDataWindow(look(), parent) {
    Button1 = m_addButton;
    Button4 = m_modifyButton;
    Button2 = m_deleteButton;
    Button3 = m_exitButton;
    Button5 = m_confirmButton;
    Button6 = m_cancelButton;
    buildPanel();
    ensureBound();
}

void TWLDanWei::buildPanel() {
    QFrame* panel = editPanel();
    DBEdit1 = textBox(QStringLiteral("DBEdit1"), QStringLiteral("往来单位编号"), panel);
    DBEdit2 = textBox(QStringLiteral("DBEdit2"), QStringLiteral("往来单位名称"), panel);
    DBEdit3 = textBox(QStringLiteral("DBEdit3"), QStringLiteral("联系人"), panel);
    DBEdit4 = textBox(QStringLiteral("DBEdit4"), QStringLiteral("联系电话"), panel);
    DBEdit5 = textBox(QStringLiteral("DBEdit5"), QStringLiteral("地址邮编"), panel);
    DBEdit6 = textBox(QStringLiteral("DBEdit6"), QStringLiteral("往来单位简称"), panel);
    GroupBox1 = new QGroupBox(QStringLiteral("供应商/客户 :"), panel);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    DBCheckBox1 = new QCheckBox(QStringLiteral("客户"), GroupBox1);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox2 = new QCheckBox(QStringLiteral("供应商"), GroupBox1);
    DBCheckBox2->setObjectName(QStringLiteral("DBCheckBox2"));
    auto* kinds = new QHBoxLayout(GroupBox1);
    kinds->addWidget(DBCheckBox1);
    kinds->addSpacing(30);
    kinds->addWidget(DBCheckBox2);
    kinds->addStretch(1);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    // Each label and box pair takes half a row: entry i goes to row i/2, with its label in column
    // (i%2)*2. Example: 联系电话 at i 3 lands in row 1, columns 2 and 3.
    const QList<QPair<QString, QLineEdit*>> boxes = {
        {QStringLiteral("往来单位编号"), DBEdit1}, {QStringLiteral("往来单位名称"), DBEdit2},
        {QStringLiteral("联系人"), DBEdit3},       {QStringLiteral("联系电话"), DBEdit4},
        {QStringLiteral("地址邮编"), DBEdit5},     {QStringLiteral("往来单位简称"), DBEdit6}};
    for (int i = 0; i < boxes.size(); ++i) {
        grid->addWidget(new QLabel(boxes[i].first, panel), i / 2, (i % 2) * 2);
        grid->addWidget(boxes[i].second, i / 2, (i % 2) * 2 + 1);
    }
    // Row 3, below the six boxes, holds the kind box on the left half and the buttons on the right
    // half.
    grid->addWidget(GroupBox1, 3, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button5);
    buttons->addSpacing(12);
    buttons->addWidget(Button6);
    grid->addLayout(buttons, 3, 2, 1, 2);
    // Only the box columns stretch, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
}

void TWLDanWei::bindPanel(TDMod& dm) {
    wwDBGrid1 = grid();
    Dataset* ds = dm.TBServer;
    // The fields and boxes are matched by index, so the two lists must keep the same order and
    // length.
    const QStringList fields = {Number,
                                QStringLiteral("ScName"),
                                QStringLiteral("联系人"),
                                QStringLiteral("联系电话"),
                                QStringLiteral("地址邮编"),
                                QStringLiteral("简称")};
    const QList<QLineEdit*> boxes = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6};
    for (int i = 0; i < boxes.size(); ++i)
        m_links.add<LineEditLink>(ds, fields[i], boxes[i]);
    m_links.add<CheckLink>(ds, QStringLiteral("客户"), DBCheckBox1);
    m_links.add<CheckLink>(ds, QStringLiteral("供应商"), DBCheckBox2);
}

// The sort is set on every showing, so the grid lists partners by number.
void TWLDanWei::shown() {
    dataset()->setSort(Number);
}

// The proposal follows the last number in text order; a digit run too long to count on, or a
// proposal longer than the number can be, stops the command before anything changes.
bool TWLDanWei::mayAdd() {
    // Sorting before last() makes the last row the highest number in text order; for example, A9
    // comes after A10.
    Dataset* ds = dataset();
    ds->setSort(Number);
    ds->last();
    const std::optional<QString> next =
        NextCompactNo(ds->isEmpty() ? QString() : ds->fieldByName(Number)->asString());
    // The proposal's GB2312 byte length must fit the field's size, so an 11-byte proposal is
    // refused for a size of 10. A number that NextCompactNo cannot produce is refused the same
    // way.
    if (!next || Gb2312::byteLength(*next) > ds->fieldByName(Number)->size()) {
        Dialogs::plain(QStringLiteral("往来单位编号无法自动递增，请先修改最大的往来单位编号。"));
        return false;
    }
    // The proposal is kept for appended; the dataset itself is not changed here.
    m_proposal = *next;
    return true;
}

void TWLDanWei::appended() {
    // An empty proposal leaves the number field as the new row already has it.
    if (!m_proposal.isEmpty())
        dataset()->fieldByName(Number)->setValue(m_proposal);
}

// The boxes are checked, not the fields: blanks alone are refused, while the texts reach the
// register as typed.
void TWLDanWei::confirm() {
    if (refuseBlank(DBEdit1, QStringLiteral("往来单位编号不能为空！")) ||
        refuseBlank(DBEdit2, QStringLiteral("往来单位名称不能为空！")))
        return;
    Dataset* ds = dataset();
    // After a save the list is both refreshed and requeried. With no edit under way, a refresh
    // alone is done.
    if (ds->isEditing()) {
        if (!save())
            return;
        ds->refresh();
        ds->requery();
    } else {
        ds->refresh();
    }
    listLayout();
}

// A partner added or renamed here shows in the editor's partner box.
void TWLDanWei::closing() {
    // The editor's list is reloaded only when the editor and its partner link both exist.
    if (TFormAddCom* editor = app().FormAddCom; editor && editor->partnerLink())
        editor->partnerLink()->reloadList();
    cancelRecord();
}

void TWLDanWei::pick() {
    // The number, not the name, is handed over, since setKeyValue takes the partner's key.
    const QVariant number = dataset()->fieldByName(Number)->value();
    TFormAddCom* editor = app().FormAddCom;
    if (editor && editor->partnerLink())
        editor->partnerLink()->setKeyValue(number);
    // Focus moves to the editor's combo only after this window has closed.
    close();
    if (editor)
        editor->DBLookupComboBox1->setFocus();
}
