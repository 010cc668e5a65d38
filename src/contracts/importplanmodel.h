#pragma once
// The rows of an import plan as a table for the preview: read as the view paints them, so that
// a file of a hundred thousand contracts previews at once.
#include "register/import/contractimport.h"

#include <QAbstractTableModel>

class ImportPlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPlan(const ContractImport::Plan* plan);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(const ContractImport::Row& row, int column) const;

    const ContractImport::Plan* m_plan = nullptr;
};
