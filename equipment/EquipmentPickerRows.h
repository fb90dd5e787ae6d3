#pragma once

#include "Picker.h"

// The unit's equipment items as the element picker offers them: id, name, kind text, model and
// registration number. The filter chooses a kind.
namespace picker {

inline constexpr int EquipmentType = Third;

class EquipmentRows : public Rows
{
public:
    QStringList headers() const override;
    QList<int> widths() const override;
    db::Statement statement(const QString& nip, const QList<int>& excluded) const override;
    bool read(const Sql& query, Cells& cells) override;
    int filterColumn() const override { return EquipmentType; }
    // The three kind texts.
    QStringList filterTexts() const override;
};

} // namespace picker
