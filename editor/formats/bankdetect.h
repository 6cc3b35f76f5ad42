#pragma once
// What the editor says about a bank file whose content is not what its name promises, and the
// names of the formats as the teacher knows them. DetectBankFormat and ReadBank themselves are
// declared in bankformat.h.

#include "bankformat.h"

#include <QString>

// The file's kind as its extension promises it, for messages: "таблица Excel (.xlsx)", ...;
// empty for an extension no bank format has.
QString BankKindOfName(const QString &fileName);

// The message for a file that DetectBankFormat found Unknown: names the file and what it is not
// ("Файл D:\x.xlsx не является таблицей Excel (.xlsx): ..."). `fileName` as the dialog gave it.
QString UnknownBankText(const QString &fileName, const QByteArray &bytes);

// True for the formats whose items number their rows in a sheet rather than lines in a text.
inline bool BankCountsSheetRows(BankFormat format)
{
    return format == BankFormat::Xlsx || format == BankFormat::Ods;
}
