#include "gradesheetpage.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "datafolder.h"
#include "pageparts.h"
#include "toolbars.h"
#include "messageboxes.h"
#include "qnerror.h"
#include "sheetchart.h"

#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

std::optional<QColor> SheetColourValue(SheetColour colour)
{
    switch (colour) {
    case SheetColour::Base: return std::nullopt;
    case SheetColour::Black: return QColor(0, 0, 0);
    case SheetColour::Red: return QColor(255, 0, 0);
    case SheetColour::Blue: return QColor(0, 0, 255);
    case SheetColour::Green: return QColor(0, 128, 0);
    }
    return std::nullopt;
}

QString DocName()
{
    return QStringLiteral("Ведомость");
}

// A file name made of the lesson code: characters that file systems refuse become "_".
QString CsvFileName(const QString &code)
{
    QString name = QStringLiteral("Ведомость %1.csv").arg(code.trimmed());
    for (QChar &c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

QFont SheetFont()
{
    const QString courier = QStringLiteral("Courier New");
    QFont font(QFontDatabase::hasFamily(courier) ? courier : QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(15);
    return font;
}

void FillSheetDocument(QTextDocument *document, const QVector<SheetLine> &lines)
{
    document->clear();
    document->setDefaultFont(SheetFont());
    QTextCursor cursor(document);
    bool first = true;
    for (const SheetLine &line : lines) {
        QTextBlockFormat block;
        block.setAlignment(line.format.align == SheetAlign::Centre ? Qt::AlignHCenter
                                                                   : Qt::AlignLeft);
        QTextCharFormat chars;
        chars.setFontFamilies({document->defaultFont().family()});
        chars.setFontFixedPitch(true);
        chars.setFontWeight(line.format.bold ? QFont::Bold : QFont::Normal);
        if (line.format.pointSize > 0)
            chars.setFontPointSize(line.format.pointSize);
        if (const auto colour = SheetColourValue(line.format.colour))
            chars.setForeground(*colour);
        if (first) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
            first = false;
        } else {
            cursor.insertBlock(block, chars);
        }
        cursor.insertText(line.text, chars);
    }
}

GradeSheetPage::GradeSheetPage(ClassStore &store, const QString &folder, QWidget *parent)
    : QWidget(parent), m_store(store), m_folder(folder)
{
    setObjectName(QStringLiteral("gradeSheetPage"));
    m_bar = MakeToolBar(this, QStringLiteral("sheetToolBar"));
    m_build = AddToolButton(m_bar, QStringLiteral("buildSheetButton"),
                            QStringLiteral("Сформировать ведомость оценок"),
                            QStringLiteral(":/pictures/editor/sheet.png"));
    m_print = AddToolButton(m_bar, QStringLiteral("printSheetButton"),
                            QStringLiteral("Напечатать ведомость"),
                            QStringLiteral(":/pictures/editor/print.png"));
    m_preview = AddToolButton(m_bar, QStringLiteral("previewButton"),
                              QStringLiteral("Предварительный просмотр ведомости"),
                              QStringLiteral(":/pictures/editor/preview.png"));
    m_export = AddToolButton(m_bar, QStringLiteral("csvButton"),
                             QStringLiteral("Сохранить ведомость как таблицу (CSV)"),
                             QStringLiteral(":/pictures/editor/csv.png"));
    m_clear = AddToolButton(m_bar, QStringLiteral("clearResultsButton"),
                            QStringLiteral("Очистить файл результатов"),
                            QStringLiteral(":/pictures/editor/clear.png"));
    // Levels fitted to the lesson's answers, for the base opened in the editor: the window
    // runs it, since the base is the window's.
    QToolButton *levels = AddToolButton(m_bar, QStringLiteral("proposeLevelsButton"),
                                        QStringLiteral("Предложить уровни"),
                                        QStringLiteral(":/pictures/editor/levels.png"));
    connect(levels, &QToolButton::clicked, this, [this] {
        const QString code = m_sheet ? m_sheet->code : promptCode();
        if (!code.isEmpty())
            emit proposeLevelsRequested(code);
    });
    // Results cleared on a school's server are kept there and can be brought back; the folder's
    // copy goes to the trash, and the clear says where, so the folder has no such button.
    m_bringBack = AddToolButton(m_bar, QStringLiteral("bringBackResultsButton"),
                                QStringLiteral("Вернуть очищенные результаты занятия"),
                                QStringLiteral(":/pictures/editor/undo.png"));
    m_bringBack->setVisible(m_store.isServer());
    connect(m_bringBack, &QToolButton::clicked, this, &GradeSheetPage::bringBackResults);
    m_help = AddToolButton(m_bar, QStringLiteral("sheetHelpButton"),
                           QStringLiteral("Подсказка"),
                           QStringLiteral(":/pictures/editor/hint.png"));
    m_export->setEnabled(false);
    connect(m_build, &QToolButton::clicked, this, &GradeSheetPage::buildSheet);
    connect(m_print, &QToolButton::clicked, this, &GradeSheetPage::printSheet);
    connect(m_preview, &QToolButton::clicked, this, &GradeSheetPage::previewSheet);
    connect(m_export, &QToolButton::clicked, this, &GradeSheetPage::exportCsv);
    connect(m_clear, &QToolButton::clicked, this, &GradeSheetPage::clearResults);
    connect(m_help, &QToolButton::clicked, this, &GradeSheetPage::helpRequested);

    m_view = new QTextEdit(this);
    m_view->setObjectName(QStringLiteral("sheetView"));
    m_view->setReadOnly(true);
    m_view->setAcceptRichText(true);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_view->setFont(SheetFont());
    m_view->document()->setDefaultFont(SheetFont());

    m_chart = new SheetChart(this);
    m_chart->hide();

    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setObjectName(QStringLiteral("sheetSplitter"));
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_view);
    m_split->addWidget(m_chart);
    m_split->setStretchFactor(0, 2);
    m_split->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_split, 1);
}

QString GradeSheetPage::promptCode()
{
    const QString caption = QStringLiteral("Тест-игра");
    const QString label = QStringLiteral("Введите код занятия:");
    std::optional<QString> answer;
    if (promptHook) {
        answer = promptHook(caption, label);
    } else {
        QInputDialog dialog(this);
        dialog.setObjectName(QStringLiteral("prompt"));
        dialog.setWindowTitle(caption);
        dialog.setLabelText(label);
        dialog.setTextValue(QString());
        dialog.setOkButtonText(QStringLiteral("OK"));
        dialog.setCancelButtonText(QStringLiteral("Отмена"));
        if (dialog.exec() == QDialog::Accepted)
            answer = dialog.textValue();
    }
    // Blanks typed around the code (or pasted with it) are no part of it.
    return answer ? UpperCp1251(answer->trimmed()) : QString();
}

bool GradeSheetPage::ask(const QString &text)
{
    return askYesNoHook ? askYesNoHook(text) : AskYesNo(text, this);
}

void GradeSheetPage::inform(const QString &text)
{
    if (informHook)
        informHook(text);
    else
        InfoBox(text, this);
}

void GradeSheetPage::buildSheet()
{
    const QString code = promptCode();
    try {
        showSheet(ReadGradeSheet(code, todayHook ? todayHook() : QDate::currentDate(), m_store));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::showSheet(const GradeSheet &sheet)
{
    FillSheetDocument(m_view->document(), SheetLines(sheet));
    m_sheet = sheet;
    m_chart->setCounts(CountSheet(sheet));
    m_chart->show();
    m_export->setEnabled(true);
}

void GradeSheetPage::printTo(QPrinter *printer) const
{
    const std::unique_ptr<QTextDocument> document(m_view->document()->clone());
    // The base size is given in screen pixels, which a printer takes as its own much smaller
    // dots; on paper it is the size those pixels have on a 96 dpi screen.
    QFont base = document->defaultFont();
    if (base.pixelSize() > 0) {
        base.setPointSizeF(base.pixelSize() * 72.0 / 96.0);
        document->setDefaultFont(base);
    }
    if (m_sheet) {
        // The chart on a page of its own after the sheet, under a heading naming the lesson.
        const QSize picture(1860, 1080);
        const QUrl name(QStringLiteral("kvizor://chart"));
        document->addResource(QTextDocument::ImageResource, name, m_chart->toImage(picture));
        QTextCursor cursor(document.get());
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat block;
        block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        block.setAlignment(Qt::AlignHCenter);
        block.setBottomMargin(12);
        QTextCharFormat heading;
        heading.setFontWeight(QFont::Bold);
        heading.setFontPointSize(13);
        heading.setForeground(QColor(0, 0, 0));
        cursor.insertBlock(block, heading);
        cursor.insertText(QStringLiteral("Результаты занятия %1").arg(m_sheet->code), heading);
        block.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
        cursor.insertBlock(block);
        QTextImageFormat image;
        image.setName(name.toString());
        image.setWidth(620);
        image.setHeight(620.0 * picture.height() / picture.width());
        cursor.insertImage(image);
    }
    document->print(printer);
}

void GradeSheetPage::printSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocName());
    bool accepted = false;
    if (printDialogHook) {
        accepted = printDialogHook(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("printDialog"));
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    try {
        // Printing to a file writes it as a save does.
        RefuseInstalledFolderTarget(printer.outputFileName(), InstalledProgramFolder(), m_folder);
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
        return;
    }
    printTo(&printer);
}

void GradeSheetPage::previewSheet()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(DocName());
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    preview.setWindowTitle(QStringLiteral("Предварительный просмотр: ") + DocName());
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter *target) { printTo(target); });
    preview.resize(800, 700);
    preview.exec();
}

void GradeSheetPage::exportCsv()
{
    if (!m_sheet)
        return;
    FileDialogSetup setup;
    setup.title = QStringLiteral("Сохранить ведомость как таблицу");
    setup.filter = QStringLiteral("Таблица CSV (*.csv)");
    setup.defaultSuffix = QStringLiteral("csv");
    setup.folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QDir(setup.folder).exists())
        setup.folder = QDir::homePath();
    setup.fileName = CsvFileName(m_sheet->code);
    std::optional<QString> path;
    if (saveFileHook) {
        path = saveFileHook(setup);
    } else {
        QFileDialog dialog(this, setup.title, setup.folder, setup.filter);
        dialog.setObjectName(QStringLiteral("csvDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(setup.defaultSuffix);
        dialog.selectFile(setup.fileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().constFirst();
    }
    if (!path || path->isEmpty())
        return;
    try {
        RefuseInstalledFolderTarget(*path, InstalledProgramFolder(), m_folder);
        ReplaceFile(*path, SheetCsv(*m_sheet));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::clearResults()
{
    const QString code = promptCode();
    try {
        CheckLessonHasResults(code, m_store);
        if (!ask(QStringLiteral("Очистить файл результатов?")))
            return;
        const RegisterCopy copy = ClearLessonResults(code, m_store);
        // The trash is where a copy is looked for; one kept anywhere else is named. A server
        // keeps what it cleared itself, to be brought back by the button.
        if (m_store.isServer())
            inform(QStringLiteral("Результаты занятия %1 очищены. Они сохранены %2; вернуть их "
                                  "можно кнопкой «Вернуть очищенные результаты занятия».")
                       .arg(code, copy.path));
        else if (!copy.inTrash && !copy.path.isEmpty())
            inform(QStringLiteral("Корзина недоступна. Копия файла результатов до очистки "
                                  "сохранена в файле\r%1").arg(QDir::toNativeSeparators(copy.path)));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}

void GradeSheetPage::bringBackResults()
{
    const QString code = promptCode();
    if (code.isEmpty())
        return;
    try {
        const int count = m_store.bringBack(code);
        if (count == 0) {
            inform(QStringLiteral("У занятия %1 нет очищенных результатов, которые можно вернуть.")
                       .arg(code));
            return;
        }
        showSheet(ReadGradeSheet(code, todayHook ? todayHook() : QDate::currentDate(), m_store));
        inform(QStringLiteral("Возвращено результатов занятия %1: %2.").arg(code).arg(count));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
}
