/*
 * Builds the editor's main window: a tool bar over three pages, of which the questions page shows
 * the question base's working table in a grid, a level selector, six read-only fields and a
 * navigator. The base is made first and given the window itself; the ask, box, file dialog and
 * wait methods at the end are the window's side of that link. Each command goes through run, which
 * settles the grid's cell editor and turns a QnError into the error box. Each table signal redraws
 * through showCurrentRecord, which also moves the grid's current cell, and m_followingTable keeps
 * that move from being taken as the teacher's.
 */
#include "prepod.h"

#include "bankimport.h"
#include "basecheckdialog.h"
#include "baseprint.h"
#include "datafolder.h"
#include "dbnavigator.h"
#include "fielddelegate.h"
#include "gradesheetpage.h"
#include "helpcommands.h"
#include "lessonspage.h"
#include "levelselector.h"
#include "messageboxes.h"
#include "qnerror.h"
#include "questionbase.h"
#include "questiongrid.h"
#include "toolbars.h"
#include "waitwindow.h"
#include "worktablemodel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Where a widget keeps its help context: the window, each page, and the page control (the
// context of the page shown).
const char *const HelpContextProperty = "helpContext";

// Resource path of a tool button picture: Icon("open") gives ":/pictures/editor/open.png".
QString Icon(const char *name)
{
    return QStringLiteral(":/pictures/editor/%1.png").arg(QLatin1String(name));
}

// Both sizes go into one icon, so the platform can take the 32 or the 256 pixel picture for each
// place it draws it.
QIcon ProgramIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/kvizor32.png"));
    icon.addFile(QStringLiteral(":/pictures/kvizor256.png"));
    return icon;
}

} // namespace

void SetUpEditorApplication()
{
    // The application name is what the task bar and the window manager know the program by.
    // No display name: the platform would append it to every window caption.
    QApplication::setApplicationName(EditorTitle());
    QApplication::setWindowIcon(ProgramIcon());
    // The window font "MS Sans Serif" is drawn with the metric-compatible Liberation Sans.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}

// The base exists before createPages hands its table to the grid's model. connectTable needs the
// grid, navigator and selector that createPages makes, so it must follow it, and the closing
// showCurrentRecord draws the state before any signal arrives.
TFPedro::TFPedro(const QString &dataFolder, const QString &tempFolder, QWidget *parent)
    : QMainWindow(parent)
    , m_base(std::make_unique<QuestionBase>(*this, dataFolder, tempFolder))
    , m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("FPedro"));
    setWindowTitle(QStringLiteral("Kvizor"));
    setWindowIcon(ProgramIcon());
    // The same family that SetUpEditorApplication maps to Liberation Sans.
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    // The window's context is the last stop of helpContextOf, so a widget outside every page gets
    // the editor's topic.
    setProperty(HelpContextProperty, kEditorHelpContext);
    setAccessibleName(windowTitle());

    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);
    createToolBar();
    column->addWidget(m_toolBar1);
    createPages();
    // The pages take all the height left under the tool bar.
    column->addWidget(m_pages, 1);

    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setFixedHeight(19);

    // F1 looks up the context from the widget that has focus, so each page opens its own topic and
    // anything else opens the editor's.
    auto *f1 = new QAction(this);
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this,
            [this] { showHelpTopic(helpContextOf(QApplication::focusWidget())); });
    addAction(f1);

    // The outer frame at (139, 88), 649 x 486; showEvent takes the platform's frame off the
    // client size once it is known.
    move(139, 88);
    resize(649, 486);
    // Save and import start disabled, as no base is open yet; setBaseCommandsEnabled is their only
    // switch here.
    setBaseCommandsEnabled(false);
    connectTable();
    showCurrentRecord();
}

void TFPedro::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag limits the offer to the first show; later shows, such as after minimizing, skip it.
    if (!m_recoveryOffered) {
        // Once the window is on the screen: the work of an editor that ended without saving.
        m_recoveryOffered = true;
        // The zero timer defers the work to the event loop, so any box it raises stands over a
        // window already drawn; the start file is opened only after recovery has run, and each
        // step reports its own error.
        QTimer::singleShot(0, this, [this] {
            run([this] { m_base->RecoverLeftOver(); });
            if (!m_startFile.isEmpty())
                run([this] { m_base->OpenFile(m_startFile); });
        });
    }
    if (m_frameFitted)
        return;
    // The frame is the outer size less the client size. An outer 657 x 520 around a 649 x 486
    // client gives 8 x 34, the client becomes 641 x 452, and the outer frame is 649 x 486 again.
    const QSize frame = frameGeometry().size() - size();
    if (frame == QSize(0, 0))
        return; // no frame known yet
    // Fitted once, so later shows keep any size the teacher gave the window.
    m_frameFitted = true;
    resize(QSize(649, 486) - frame);
    // Placed again now that the outer frame has its final size.
    move(139, 88);
}

// The views go before the base: the grid's model refers to the base's table, and the table
// reports to the views no more.
TFPedro::~TFPedro()
{
    // Disconnecting first stops the table's signals from reaching showCurrentRecord while the
    // views are torn down.
    m_base->table().disconnect(this);
    // Deleting the pages here removes the grid and its model while m_base, and so its table, still
    // exists; m_base is destroyed only after this body.
    delete m_pages;
    m_pages = nullptr;
}

void TFPedro::createToolBar()
{
    m_toolBar1 = MakeToolBar(this, QStringLiteral("ToolBar1"));
    SetHint(m_toolBar1, QStringLiteral("Выход из программы"));
    addToolButtons(m_toolBar1, {
        {"SpeedButton5", "Выход из программы", "exit", &TFPedro::SpeedButton5Click},
        {"SpeedButton11", "Помощь", "help", &TFPedro::SpeedButton11Click},
        {"SpeedButton13", "О программе", "about", &TFPedro::SpeedButton13Click},
        {"SpeedButton14", "Web сайт программы", "web", &TFPedro::SpeedButton14Click},
        {"SpeedButton15", "Написать письмо автору", "mail", &TFPedro::SpeedButton15Click},
    });
}

// Each entry becomes a button named c.name, with its hint and picture; a click calls the entry's
// member handler on this window.
void TFPedro::addToolButtons(QWidget *toolBar, std::initializer_list<ToolCommand> commands)
{
    for (const ToolCommand &c : commands) {
        QToolButton *button = AddToolButton(toolBar, QLatin1String(c.name),
                                            QString::fromUtf8(c.hint), Icon(c.icon));
        connect(button, &QToolButton::clicked, this, c.handler);
    }
}

void TFPedro::createPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->setAccessibleName(QStringLiteral("Страницы"));
    struct Page
    {
        const char *name;
        const char *caption;
    };
    const Page pages[] = {{"TabSheet1", "Вопросы"}, {"TabSheet2", "Темы"}, {"TabSheet4", "Оценки"}};
    for (const Page &p : pages) {
        auto *page = new QWidget(m_pages);
        page->setObjectName(QLatin1String(p.name));
        page->setAccessibleName(QString::fromUtf8(p.caption));
        // The context is taken from the page's index at creation: count() before addTab gives 0, 1
        // and 2.
        page->setProperty(HelpContextProperty, PageHelpContext(m_pages->count()));
        m_pages->addTab(page, QString::fromUtf8(p.caption));
    }
    createQuestionsPage(m_pages->widget(0));
    auto *lessons = new LessonsPage(m_dataFolder);
    auto *sheet = new GradeSheetPage(m_dataFolder);
    // The lessons and grade sheet widgets fill pages 1 and 2 edge to edge.
    const std::pair<int, QWidget *> filled[] = {{1, lessons}, {2, sheet}};
    for (const auto &[n, content] : filled) {
        auto *column = new QVBoxLayout(m_pages->widget(n));
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(content);
    }
    // Every page's help button opens the topic of the page now shown.
    connect(lessons, &LessonsPage::helpRequested, this, &TFPedro::SpeedButton7Click);
    connect(sheet, &GradeSheetPage::helpRequested, this, &TFPedro::SpeedButton7Click);
    // The page change signal is connected only after page 0 is current, and the control's first
    // help context is set by the direct call.
    m_pages->setCurrentIndex(0);
    PageControl1Change(0);
    connect(m_pages, &QTabWidget::currentChanged, this, &TFPedro::PageControl1Change);
}

void TFPedro::createQuestionsPage(QWidget *page)
{
    // The tool bar and the grid span the page's width; the other controls stand at fixed
    // places below them.
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolBar2 = MakeToolBar(page, QStringLiteral("ToolBar2"));
    column->addWidget(m_toolBar2);
    addToolButtons(m_toolBar2, {
        {"SpeedButton1", "Открыть базу вопросов!", "open", &TFPedro::SpeedButton1Click},
        {"SpeedButton4", "Добавить из текстового файла!", "import", &TFPedro::SpeedButton4Click},
        {"SpeedButton2", "Создать новый вопросник!", "new", &TFPedro::SpeedButton2Click},
        {"SpeedButton3", "Сохранить файл!", "save", &TFPedro::SpeedButton3Click},
        {"CheckBaseButton", "Проверить базу вопросов!", "check", &TFPedro::CheckBaseClick},
        {"ExportButton", "Выгрузить базу в таблицу или для Moodle", "export", &TFPedro::ExportClick},
        {"PrintBaseButton", "Печать базы", "print", &TFPedro::PrintBaseClick},
        {"PreviewBaseButton", "Предварительный просмотр печати базы", "preview",
         &TFPedro::PreviewBaseClick},
        {"SpeedButton7", "Подсказка", "hint", &TFPedro::SpeedButton7Click},
    });
    // Buttons are found again by name so that they can be switched later: save and import by
    // setBaseCommandsEnabled, the check and the three outputs by showCurrentRecord.
    m_import = m_toolBar2->findChild<QToolButton *>(QStringLiteral("SpeedButton4"));
    m_save = m_toolBar2->findChild<QToolButton *>(QStringLiteral("SpeedButton3"));
    m_checkBase = m_toolBar2->findChild<QToolButton *>(QStringLiteral("CheckBaseButton"));
    for (const char *name : {"ExportButton", "PrintBaseButton", "PreviewBaseButton"})
        m_baseOutputs << m_toolBar2->findChild<QToolButton *>(QLatin1String(name));

    m_grid = new QuestionGrid(page);
    // A fixed height keeps the grid above the fixed places of the controls below it.
    m_grid->setFixedHeight(160);
    // The model reads and writes the base's own table; it belongs to the grid and goes with it.
    m_model = new WorkTableModel(m_base->table(), m_grid);
    m_grid->setModel(m_model);
    auto *delegate = new FieldDelegate(*this, m_grid);
    m_grid->setItemDelegate(delegate);
    // Typing into a cell puts its record into editing at once, as typing into any field of the
    // record does, so that its post and cancel buttons can be used before the cell is left.
    connect(delegate, &FieldDelegate::typingStarted, this, [this](int row) {
        WorkTable &table = m_base->table();
        // Not through run(): that would settle, and so close, the editor being typed in. A
        // browsed table is open, so edit() has nothing to refuse.
        if (table.state() == WorkTable::State::Browsing && table.currentRow() == row)
            table.edit();
    });
    // GridColumns holds a width for each of the table's FieldCount fields.
    for (int column = 0; column < WorkTable::FieldCount; ++column)
        m_grid->setColumnWidth(column, GridColumns[column].width);
    column->addWidget(m_grid);
    // The stretch takes the space under the grid, where the other controls are placed by geometry
    // rather than by the layout.
    column->addStretch(1);

    m_levels = new LevelSelector(page);
    m_levels->setObjectName(QStringLiteral("HDBRadioGroup1"));
    m_levels->setGeometry(86, 208, 545, 37);
    SetHint(m_levels, QStringLiteral("Уровень вопроса"));

    const QColor yellow(0xff, 0xff, 0x00), aqua(0x00, 0xff, 0xff), lime(0x00, 0xff, 0x00);
    const QString wrong = QStringLiteral("Вариант ложного ответа");
    // m_fields keeps the order of these calls, which showCurrentRecord pairs with QQ, A1, A2, A3,
    // A4, A5. So HDBEdit4 on the right shows A2, HDBEdit3 below on the left shows A3, and the
    // explanation file field shows A5.
    addDisplayField(page, QStringLiteral("HDBEdit1"), {86, 249, 545, 24}, yellow,
                    QStringLiteral("Вопрос"));
    addDisplayField(page, QStringLiteral("HDBEdit2"), {85, 272, 260, 24}, aqua,
                    QStringLiteral("Правильный ответ"));
    addDisplayField(page, QStringLiteral("HDBEdit4"), {371, 272, 260, 24}, lime, wrong);
    addDisplayField(page, QStringLiteral("HDBEdit3"), {85, 295, 260, 24}, lime, wrong);
    addDisplayField(page, QStringLiteral("HDBEdit5"), {371, 295, 260, 24}, lime, wrong);
    addDisplayField(page, QStringLiteral("HDBEdit6"), {85, 318, 522, 24}, yellow,
                    QStringLiteral("Файл с пояснениями!"));

    // Labels right-aligned against their fields, which a screen reader names them by; the
    // second answer's letter is the Cyrillic В.
    struct Label
    {
        const char *name;
        const char *text;
        int right;
        int top;
        const char *field;
    };
    const Label labels[] = {
        {"Label1", "Вопрос:", 82, 252, "HDBEdit1"}, {"Label2", "Ответы:", 58, 275, nullptr},
        {"Label3", "A:", 81, 275, "HDBEdit2"},      {"Label4", "В:", 367, 275, "HDBEdit4"},
        {"Label5", "C:", 81, 298, "HDBEdit3"},      {"Label6", "D:", 367, 298, "HDBEdit5"},
    };
    // Each label is made at x 0 to learn its width, then moved so that its right edge is at
    // l.right: a 40-pixel label with right 82 stands at 42.
    for (const Label &l : labels) {
        QLabel *label = MakeShadowLabel(page, QLatin1String(l.name), QString::fromUtf8(l.text), 0,
                                        l.top);
        label->move(l.right - label->width(), l.top);
        // Label2 heads both answer rows and takes no buddy.
        if (l.field)
            label->setBuddy(page->findChild<QLineEdit *>(QLatin1String(l.field)));
    }

    auto *attach = new QToolButton(page);
    attach->setObjectName(QStringLiteral("SpeedButton6"));
    attach->setGeometry(607, 319, 23, 22);
    attach->setAutoRaise(true);
    attach->setIcon(QIcon(Icon("attach")));
    // No focus: Tab passes it by, and only a click or the command reaches it.
    attach->setFocusPolicy(Qt::NoFocus);
    SetHint(attach, QStringLiteral("Подклеить файл!"));
    connect(attach, &QToolButton::clicked, this, &TFPedro::SpeedButton6Click);

    m_navigator = new DbNavigator(page);
    m_navigator->setObjectName(QStringLiteral("HDBNavigator1"));
    m_navigator->setGeometry(85, 345, 541, 22);
    m_navigator->setAccessibleName(QStringLiteral("Навигатор"));
}

// The field only shows the current record: read-only, black, with the given text colour. It is
// added to m_fields, whose order showCurrentRecord relies on.
QLineEdit *TFPedro::addDisplayField(QWidget *page, const QString &name, const QRect &place,
                                    const QColor &text, const QString &hint)
{
    auto *field = new QLineEdit(page);
    field->setObjectName(name);
    field->setGeometry(place);
    field->setReadOnly(true);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, text);
    field->setPalette(pal);
    QFont font = field->font();
    // A pixel size, so the text does not follow the window's 8-point font.
    font.setPixelSize(13);
    field->setFont(font);
    SetHint(field, hint);
    m_fields << field;
    return field;
}

void TFPedro::settleEntry()
{
    // Settling the grid's cell editor closes it, so a command works on the table and not on a
    // half-typed cell.
    m_grid->settleEditor();
}

// Each command goes through here. The editor is settled first. A QnError closes the wait window
// before the error box, so a failed step does not leave the wait window over the message. Other
// exceptions are not caught here.
template<typename Command> void TFPedro::run(Command command)
{
    settleEntry();
    try {
        command();
    } catch (const QnError &e) {
        closeWait();
        errorBox(e.message());
    }
}

// The working table and its views ---------------------------------------------------------------

void TFPedro::connectTable()
{
    // Four table signals all redraw through showCurrentRecord. The grid, navigator and selector
    // send the teacher's moves back through the handlers below.
    WorkTable &table = m_base->table();
    connect(&table, &WorkTable::tableReset, this, &TFPedro::showCurrentRecord);
    connect(&table, &WorkTable::rowChanged, this, &TFPedro::showCurrentRecord);
    connect(&table, &WorkTable::currentRowChanged, this, &TFPedro::showCurrentRecord);
    connect(&table, &WorkTable::stateChanged, this, &TFPedro::showCurrentRecord);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFPedro::GridCurrentChanged);
    connect(m_navigator, &DbNavigator::clicked, this, &TFPedro::NavigatorClick);
    connect(m_levels, &LevelSelector::levelChosen, this, &TFPedro::LevelClick);
}

void TFPedro::showCurrentRecord()
{
    const WorkTable &table = m_base->table();
    const int row = table.currentRow();
    const QuestionRow record = table.current();
    const QString texts[] = {record.QQ, record.A1, record.A2, record.A3, record.A4, record.A5};
    for (int n = 0; n < m_fields.size(); ++n) {
        m_fields[n]->setText(texts[n]);
        m_fields[n]->setCursorPosition(0);
    }
    // With no current row no item is marked. setLevel emits nothing, so this redraw is never taken
    // for the teacher's choice.
    m_levels->setLevel(row >= 0 ? record.level : -1);

    // Appending counts as editing for the navigator's buttons.
    const bool editing = table.state() == WorkTable::State::Editing
        || table.state() == WorkTable::State::Appending;
    m_navigator->setTableState(table.isActive(), editing);
    m_checkBase->setEnabled(table.isActive()); // nothing to check without a base
    for (QToolButton *b : std::as_const(m_baseOutputs))
        b->setEnabled(table.isActive());
    // The row's mark in the indicator shows append, edit or browse, in that order of precedence.
    m_grid->indicator()->setMark(row, table.state() == WorkTable::State::Appending
                                          ? RecordMark::Append
                                      : editing ? RecordMark::Edit
                                                : RecordMark::Browse);
    // The grid's current cell follows the table, in the column the teacher is in.
    const QModelIndex now = m_grid->currentIndex();
    // The grid moves only when it is on another row, and m_followingTable makes GridCurrentChanged
    // ignore the move. The teacher's column is kept, or column 1 when the grid has no current
    // cell.
    if (row >= 0 && now.row() != row) {
        m_followingTable = true;
        m_grid->setCurrentIndex(m_model->index(row, now.isValid() ? now.column() : 1));
        m_followingTable = false;
    }
}

void TFPedro::GridCurrentChanged(const QModelIndex &current)
{
    // Moves made by showCurrentRecord and an empty index are not the teacher's.
    if (m_followingTable || !current.isValid())
        return;
    const int row = current.row();
    // Same row, another column: the table has nothing to do.
    if (row == m_base->table().currentRow())
        return;
    // moved stays false when setCurrentRow declines or throws; the redraw then puts the grid back
    // on the table's row.
    bool moved = false;
    run([&] { moved = m_model->setCurrentRow(row); });
    if (!moved)
        showCurrentRecord(); // the teacher stayed on the record: the grid goes back to it
}

void TFPedro::LevelClick(int level)
{
    WorkTable &table = m_base->table();
    // The redraw takes away the mark the teacher just set, since a closed table has no level to
    // hold.
    if (!table.isActive()) {
        showCurrentRecord(); // nothing to mark on a closed table
        return;
    }
    run([&] { table.setLevel(level); });
    // Redrawn after the attempt, whether it worked or failed, so the selector shows the level the
    // table holds.
    showCurrentRecord();
}

void TFPedro::NavigatorClick(NavButton button)
{
    WorkTable &table = m_base->table();
    run([&] {
        switch (button) {
        case NavButton::First:
            table.first();
            break;
        case NavButton::Prior:
            table.prior();
            break;
        case NavButton::Next:
            table.next();
            break;
        case NavButton::Last:
            table.last();
            break;
        case NavButton::Insert:
            table.append();
            break;
        case NavButton::Edit:
            table.edit();
            break;
        case NavButton::Delete:
            // Delete asks only when there is a record; Cancel in the box keeps it.
            if (table.rowCount() > 0 && askOkCancel(QStringLiteral("Удалить запись?")))
                table.deleteCurrent();
            break;
        case NavButton::Post:
            table.post();
            break;
        case NavButton::Cancel:
            table.cancel();
            break;
        case NavButton::Refresh:
            // Re-reading drops unposted changes: the button serves a record being browsed only,
            // never one that the typing settled just now put into editing.
            if (table.state() == WorkTable::State::Browsing)
                table.refresh();
            break;
        }
    });
    // Each button redraws, including one whose command failed.
    showCurrentRecord();
}

int TFPedro::pageHelpContext() const
{
    // The control's property is set by PageControl1Change for the page shown.
    return m_pages->property(HelpContextProperty).toInt();
}

// Walks up from w to the first widget with a context. A field of the questions page gives that
// page's context, and a null w or an unmarked chain gives kEditorHelpContext.
int TFPedro::helpContextOf(const QWidget *w) const
{
    for (; w; w = w->parentWidget()) {
        const QVariant context = w->property(HelpContextProperty);
        if (context.isValid())
            return context.toInt();
    }
    return kEditorHelpContext;
}

void TFPedro::PageControl1Change(int index)
{
    // Through run, so changing pages also settles the cell being typed.
    run([&] { m_pages->setProperty(HelpContextProperty, PageHelpContext(index)); });
}

// Commands ------------------------------------------------------------------------------------

void TFPedro::SpeedButton1Click()
{
    run([this] { m_base->Open(); });
}

void TFPedro::SpeedButton2Click()
{
    run([this] { m_base->New(); });
}

void TFPedro::SpeedButton3Click()
{
    run([this] { m_base->Save(); });
}

// With no item marked, Import receives -1.
void TFPedro::SpeedButton4Click()
{
    // Questions that the file gives no level take the level marked in the selector.
    run([this] { m_base->Import(m_levels->level()); });
}

void TFPedro::ExportClick()
{
    run([this] { m_base->Export(); });
}

QString TFPedro::printedBaseName() const
{
    // The name printed on the pages and in the document name comes from the question file's name
    // by BankBaseName.
    return BankBaseName(m_base->questionFileName());
}

void TFPedro::PrintBaseClick()
{
    run([this] {
        // An empty result ends the command without a print dialog.
        const std::optional<QVector<QuestionRow>> rows = m_base->SettledRows();
        if (!rows)
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("База вопросов ") + printedBaseName());
        if (askPrinter(printer))
            PrintBase(&printer, *rows, printedBaseName(), QDate::currentDate());
    });
}

void TFPedro::PreviewBaseClick()
{
    run([this] {
        const std::optional<QVector<QuestionRow>> rows = m_base->SettledRows();
        if (!rows)
            return;
        // The date is read once, so each repaint of the preview prints the same date.
        const QDate today = QDate::currentDate();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("База вопросов ") + printedBaseName());
        QPrintPreviewDialog preview(&printer, this);
        preview.setObjectName(QStringLiteral("BasePreview"));
        preview.setWindowTitle(QStringLiteral("Предварительный просмотр: база вопросов ")
                               + printedBaseName());
        // The lambda holds rows and today by reference; exec runs inside this scope, so both
        // outlive each repaint.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
            PrintBase(target, *rows, printedBaseName(), today);
        });
        preview.resize(800, 700);
        preview.exec();
    });
}

bool TFPedro::askPrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("BasePrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Printing to a file writes it as a save does.
    RefuseInstalledFolderTarget(printer.outputFileName(), InstalledProgramFolder(),
                                m_dataFolder);
    return true;
}

void TFPedro::CheckBaseClick()
{
    run([this] {
        // The base as the grid shows it, the record being edited with its changes.
        const WorkTable &table = m_base->table();
        QVector<QuestionRow> shown;
        for (int row = 0; row < table.rowCount(); ++row)
            shown << table.row(row);
        const QVector<BaseFinding> findings = CheckBase(shown, m_dataFolder);
        // Only one check list is open at a time; a new check replaces the old one.
        delete m_checkDialog.data(); // the list of an earlier check is out of date
        m_checkDialog = new BaseCheckDialog(findings, this);
        m_checkDialog->setAttribute(Qt::WA_DeleteOnClose);
        // Choosing a finding goes through run, so the cell is settled and errors are shown, then
        // the grid takes focus.
        connect(m_checkDialog, &BaseCheckDialog::RecordChosen, this, [this](int row) {
            run([&] { m_model->setCurrentRow(row); });
            m_grid->setFocus();
        });
        // Not modal: the list stays open while the teacher corrects records.
        m_checkDialog->show();
    });
}

void TFPedro::SpeedButton5Click()
{
    // Goes through closeEvent like any other way of closing.
    close();
}

void TFPedro::SpeedButton6Click()
{
    run([this] { m_base->Attach(); });
}

void TFPedro::SpeedButton7Click()
{
    run([this] { showHelpTopic(pageHelpContext()); });
}

void TFPedro::SpeedButton11Click()
{
    run([this] { showHelpContents(); });
}

void TFPedro::SpeedButton13Click()
{
    run([this] { ShowEditorAbout(this); });
}

void TFPedro::SpeedButton14Click()
{
    run([this] { OpenProgramWebPage(this); });
}

void TFPedro::SpeedButton15Click()
{
    run([this] { OpenMailToAuthor(this); });
}

void TFPedro::closeEvent(QCloseEvent *event)
{
    // A failed save keeps the window open too, so that nothing typed is lost.
    bool mayClose = false;
    // FormClose decides whether the window may close; when it throws, mayClose stays false.
    run([&] { mayClose = m_base->FormClose(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

void TFPedro::showHelpTopic(int context)
{
    ShowPageHelp(context, this);
}

void TFPedro::showHelpContents()
{
    ShowHelpContentsAndSearch(this);
}

// The display of the question base ------------------------------------------------------------

bool TFPedro::askYesNo(const QString &text)
{
    return AskYesNo(text, this);
}

bool TFPedro::askOkCancel(const QString &text)
{
    // Cancel is the default, so Enter does not confirm a deletion.
    return QMessageBox::warning(this, QStringLiteral("Предупреждение"), text,
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

YesNoCancel TFPedro::askYesNoCancel(const QString &text)
{
    // Yes is the default; any answer other than Yes or No counts as Cancel.
    switch (QMessageBox::question(this, QStringLiteral("Вопрос"), text,
                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    default:
        return YesNoCancel::Cancel;
    }
}

bool TFPedro::askRecover(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), text, QMessageBox::NoButton,
                    this);
    QPushButton *recover = box.addButton(QStringLiteral("Восстановить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.exec();
    // Only a click on "Восстановить" returns true; any other way of closing the box is a no.
    return box.clickedButton() == recover;
}

void TFPedro::errorBox(const QString &text)
{
    ErrorBox(text, this);
}

void TFPedro::infoBox(const QString &text)
{
    // Captioned with the window's title.
    QMessageBox::information(this, windowTitle(), text);
}

void TFPedro::showReport(const QString &title, const QString &summary, const QString &details)
{
    QMessageBox box(QMessageBox::Information, title, summary, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ReportBox"));
    // The list may run to thousands of lines: the box shows it in its scrolled details.
    box.setDetailedText(details);
    box.exec();
}

std::optional<QString> TFPedro::chooseOpenFile(const FileDialogSetup &setup)
{
    // Open and save share one object name; the flag alone tells RunFileDialog which dialog to
    // show.
    return RunFileDialog(this, setup, false, QStringLiteral("FileDialog"));
}

std::optional<QString> TFPedro::chooseSaveFile(const FileDialogSetup &setup)
{
    return RunFileDialog(this, setup, true, QStringLiteral("FileDialog"));
}

void TFPedro::showWait(const QString &caption)
{
    ShowWaitWindow(caption, this);
}

void TFPedro::closeWait()
{
    CloseWaitWindow();
}

// Only save and import follow the base; the check and output buttons follow the table in
// showCurrentRecord.
void TFPedro::setBaseCommandsEnabled(bool enabled)
{
    m_save->setEnabled(enabled);
    m_import->setEnabled(enabled);
}
