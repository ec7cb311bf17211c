#pragma once

#include <QString>
#include <functional>

class QWidget;

// Editors of other areas that the options window opens. The goods editors
// live in the stock library and the operator editor and the print-style
// preview in the administration windows; whoever builds them fills these in
// (the command wiring does). An empty hook leaves its button doing nothing
// after the right check.
namespace OptionHooks {

using AddEditor = std::function<bool(QWidget *parent)>;
using KeyEditor = std::function<bool(QWidget *parent, const QString &key)>;

inline KeyEditor WareTypeAdd; // key unused
inline KeyEditor WareTypeEdit; // goods type's key
inline KeyEditor WareLevelEdit; // goods type's key: its hour-slot discount plan
inline KeyEditor WareAdd; // key: goods type to preselect ("" for none)
inline KeyEditor WareEdit; // goods key
inline AddEditor DataImport; // goods import; true when goods were imported
inline AddEditor OperatorAdd;
inline KeyEditor OperatorEdit;
inline std::function<void(QWidget *parent)> SeePrintType; // the two bill styles

} // namespace OptionHooks
