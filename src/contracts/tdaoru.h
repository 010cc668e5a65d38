#pragma once
// 合同导入: the contracts of a spreadsheet, each row shown with what will become of it (added,
// updated, skipped, or refused and why) before anything is written; the columns' fields can be
// changed, and what was chosen is remembered for sheets with the same headers. The import is
// written all or nothing, with progress and 取消.
#include "register/import/contractimport.h"

#include <QDialog>

class ProfileFile;
class QComboBox;
class QLabel;
class QPushButton;
class ImportPlanModel;
class QTableView;
class QTableWidget;
class TDMod;

class TDaoRu : public QDialog {
    Q_OBJECT
public:
    TDaoRu(TDMod& dm, ProfileFile* settings, QWidget* parent = nullptr);

    // Asks for a file, reads it and shows its preview; true when contracts were written.
    bool run();

    QLabel* Label1;           // the file and its sheets
    QTableWidget* ColumnGrid; // 表格中的列 | 导入到
    QComboBox* ExistingBox;   // 已有的合同编号
    QComboBox* MissingBox;    // 缺少的往来单位和部门
    QTableView* PreviewGrid; // 行号 | 结果 | 合同编号 | 合同名称 | 往来单位 | 合同金额 | 说明
    QLabel* SummaryLabel;
    QPushButton* ImportButton; // 导入
    QPushButton* CancelButton; // 取消

private:
    void buildLayout();
    bool load(const QString& path);
    void showColumns();
    void columnChosen(int column, int choice);
    void replan();
    void showPlan();
    void importNow();
    void remember();
    QString mappingKey() const;

    TDMod& m_dm;
    ProfileFile* m_settings;
    QList<Sheet> m_sheets;
    ImportColumns::Choice m_choice;
    ContractImport::Plan m_plan;
    ImportPlanModel* m_preview = nullptr;
    bool m_written = false;
};
