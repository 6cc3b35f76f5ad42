#include "editorwindow.h"

#include "bankimport.h"
#include "basecheckdialog.h"
#include "baseprint.h"
#include "datafolder.h"
#include "gradesheetpage.h"
#include "helpcommands.h"
#include "lessonspage.h"
#include "levelproposaldialog.h"
#include "messageboxes.h"
#include "questionbase.h"
#include "questionspage.h"
#include "toolbars.h"
#include "undohistory.h"
#include "waitwindow.h"
#include "windowplace.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where a widget keeps its help context: the window, each page, and the page control (the
// context of the page shown).
const char *const HelpContextProperty = "helpContext";

QIcon ProgramIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/pictures/kvizor32.png"));
    icon.addFile(QStringLiteral(":/pictures/kvizor256.png"));
    return icon;
}

// Whether the page has a key of its own that is the same as `key`.
bool PageHasKey(const QWidget *page, const QKeySequence &key)
{
    const QList<QAction *> actions = page->findChildren<QAction *>();
    if (std::any_of(actions.begin(), actions.end(),
                    [&](const QAction *a) { return a->shortcuts().contains(key); }))
        return true;
    const QList<QShortcut *> shortcuts = page->findChildren<QShortcut *>();
    return std::any_of(shortcuts.begin(), shortcuts.end(),
                       [&](const QShortcut *s) { return s->keys().contains(key); });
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

EditorWindow::EditorWindow(ClassStore &store, const QString &dataFolder, const QString &tempFolder,
                           QWidget *parent)
    : QMainWindow(parent)
    , m_base(std::make_unique<QuestionBase>(*this, dataFolder, tempFolder))
    , m_store(store)
    , m_undo(std::make_unique<UndoHistory>(*m_base))
    , m_dataFolder(dataFolder)
    , m_runner(*this, [this] {
        if (m_questions)
            m_questions->settleEntry();
    })
{
    m_base->setStore(&m_store);
    setObjectName(QStringLiteral("editorWindow"));
    setWindowTitle(QStringLiteral("Kvizor"));
    setWindowIcon(ProgramIcon());
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setProperty(HelpContextProperty, kEditorHelpContext);
    setAccessibleName(windowTitle());

    auto *client = new QWidget(this);
    auto *column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);
    createToolBar();
    column->addWidget(m_generalToolBar);
    createPages();
    column->addWidget(m_pages, 1);

    statusBar()->setObjectName(QStringLiteral("statusLine"));
    statusBar()->setFixedHeight(19);

    auto *f1 = new QAction(this);
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this,
            [this] { showHelpTopic(helpContextOf(QApplication::focusWidget())); });
    addAction(f1);

    restoreLayout();
    setBaseCommandsEnabled(false);
    m_questions->showCurrentRecord();
}

void EditorWindow::restoreLayout()
{
    const EditorWindowMemory memory = ReadEditorWindowMemory();
    m_questions->setColumnWidths(memory.columnWidths);
    if (memory.recordHeight >= 0)
        m_questions->setRecordHeight(memory.recordHeight);
    if (!memory.place) {
        // The outer frame at (139, 88), 649 x 486; showEvent takes the platform's frame off the
        // client size once it is known.
        move(139, 88);
        resize(649, 486);
        return;
    }
    // The teacher's own size and place, stored without the frame: the frame goes round it.
    m_frameFitted = true;
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    setGeometry(PlaceOnScreens(*memory.place, screens,
                               primary ? primary->availableGeometry() : *memory.place));
    if (memory.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void EditorWindow::rememberLayout() const
{
    EditorWindowMemory memory;
    const QRect normal = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
    if (normal.isValid())
        memory.place = normal;
    memory.maximized = isMaximized();
    memory.columnWidths = m_questions->columnWidths();
    memory.recordHeight = m_questions->recordHeight();
    WriteEditorWindowMemory(memory);
}

void EditorWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_recoveryOffered) {
        // Once the window is on the screen: the work of an editor that ended without saving.
        m_recoveryOffered = true;
        QTimer::singleShot(0, this, [this] {
            m_runner.run([this] { m_base->recoverLeftOver(); });
            if (!m_startFile.isEmpty())
                m_runner.run([this] { m_base->openFile(m_startFile); });
        });
    }
    if (m_frameFitted)
        return;
    const QSize frame = frameGeometry().size() - size();
    if (frame == QSize(0, 0))
        return; // no frame known yet
    m_frameFitted = true;
    resize(QSize(649, 486) - frame);
    move(139, 88);
    m_questions->placeBorderAtFirstSize();
}

// The views go before the base: the grid's model refers to the base's table, and the table
// reports to the views no more once they are gone.
EditorWindow::~EditorWindow()
{
    delete m_pages;
    m_pages = nullptr;
    m_questions = nullptr;
    m_lessons = nullptr;
}

void EditorWindow::createToolBar()
{
    m_generalToolBar = MakeToolBar(this, QStringLiteral("generalToolBar"));
    SetHint(m_generalToolBar, QStringLiteral("Выход из программы"));
    AddToolButtons(m_generalToolBar, this, {
        {"exitButton", "Выход из программы", "exit", [this] { exitProgram(); }},
        {"helpContentsButton", "Помощь", "help", [this] { openHelpContents(); }},
        {"aboutButton", "О программе", "about", [this] { showAbout(); }},
        {"webPageButton", "Web сайт программы", "web", [this] { openWebPage(); }},
        {"mailButton", "Написать письмо автору", "mail", [this] { writeToAuthor(); }},
    });
}

void EditorWindow::createPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    m_pages->setAccessibleName(QStringLiteral("Страницы"));
    m_questions = new QuestionsPage(*m_base, *this, m_runner, {
        {"openButton", "Открыть базу вопросов!", "open", [this] { openBase(); },
         QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"importButton", "Добавить из текстового файла!", "import", [this] { importQuestions(); },
         QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"newBaseButton", "Создать новый вопросник!", "new", [this] { newBase(); },
         QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"saveButton", "Сохранить файл!", "save", [this] { saveBase(); }, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"undoButton", "Отменить изменение", "undo", [this] { undoChange(); },
         QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"redoButton", "Вернуть изменение", "redo", [this] { redoChange(); },
         QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"historyButton", "История изменений", "history", [this] { showChangeHistory(); }},
        {"checkBaseButton", "Проверить базу вопросов!", "check", [this] { checkBase(); }},
        {"exportButton", "Выгрузить базу в таблицу или для Moodle", "export",
         [this] { exportBase(); }, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"printBaseButton", "Печать базы", "print", [this] { printBase(); }, QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"previewBaseButton", "Предварительный просмотр печати базы", "preview",
         [this] { previewBase(); }},
        {"questionsHelpButton", "Подсказка", "hint", [this] { openPageHelp(); }},
    }, m_pages);
    m_save = m_questions->findChild<QToolButton *>(QStringLiteral("saveButton"));
    // "Save as" is the save button's second key.
    BindKey(m_save, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { saveBaseAs(); });
    auto *undo = m_questions->findChild<QToolButton *>(QStringLiteral("undoButton"));
    auto *redo = m_questions->findChild<QToolButton *>(QStringLiteral("redoButton"));
    BindKey(redo, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    // A record being edited may hold a change, or a cell editor text not handed to the table
    // yet: undo settles it into a step first, so it can always be taken back.
    const auto followStack = [this, undo, redo] {
        const WorkTable::State state = m_base->table().state();
        const bool editing = state == WorkTable::State::Editing
            || state == WorkTable::State::Appending;
        undo->setEnabled(m_undo->stack().canUndo() || editing);
        redo->setEnabled(m_undo->stack().canRedo());
    };
    // The buttons are the receivers: the page goes before the base and its history.
    connect(&m_undo->stack(), &QUndoStack::indexChanged, undo, followStack);
    connect(&m_undo->stack(), &QUndoStack::cleanChanged, undo, followStack);
    connect(&m_base->table(), &WorkTable::edited, undo, followStack);
    connect(&m_base->table(), &WorkTable::stateChanged, undo, followStack);
    followStack();
    connect(m_undo.get(), &UndoHistory::failed, this, &EditorWindow::errorBox);
    // Nothing to check or give out without a base.
    QList<QToolButton *> tableCommands;
    for (const char *name : {"checkBaseButton", "exportButton", "printBaseButton",
                             "previewBaseButton"})
        tableCommands << m_questions->findChild<QToolButton *>(QLatin1String(name));
    m_questions->setTableCommands(tableCommands);

    struct Page
    {
        QWidget *page;
        const char *name;
        const char *caption;
    };
    const Page pages[] = {{m_questions, "questionsPage", "Вопросы"},
                          {new QWidget(m_pages), "lessonsTab", "Темы"},
                          {new QWidget(m_pages), "gradesTab", "Оценки"}};
    for (const Page &p : pages) {
        p.page->setObjectName(QLatin1String(p.name));
        p.page->setAccessibleName(QString::fromUtf8(p.caption));
        p.page->setProperty(HelpContextProperty, PageHelpContext(m_pages->count()));
        m_pages->addTab(p.page, QString::fromUtf8(p.caption));
    }
    auto *lessons = new LessonsPage(m_store, m_dataFolder);
    m_lessons = lessons;
    auto *sheet = new GradeSheetPage(m_store, m_dataFolder);
    const std::pair<int, QWidget *> filled[] = {{1, lessons}, {2, sheet}};
    for (const auto &[n, content] : filled) {
        auto *column = new QVBoxLayout(m_pages->widget(n));
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(content);
    }
    // Every page's help button opens the topic of the page now shown.
    connect(lessons, &LessonsPage::helpRequested, this, &EditorWindow::openPageHelp);
    connect(sheet, &GradeSheetPage::helpRequested, this, &EditorWindow::openPageHelp);
    connect(sheet, &GradeSheetPage::proposeLevelsRequested, this, [this](const QString &code) {
        m_runner.run([&] { ProposeLevelsForLesson(code, m_store, *m_base, *m_undo, *this, this); });
    });
    m_pages->setCurrentIndex(0);
    createPageKeys();
    createBaseKeys();
    connect(m_pages, &QTabWidget::currentChanged, this, &EditorWindow::pageChanged);
    pageChanged(0);
}

void EditorWindow::createPageKeys()
{
    // Ctrl+PgUp and Ctrl+PgDn step through the pages round, Alt+1..3 go to one.
    const auto addKey = [this](const QKeySequence &key, const QString &name,
                               std::function<int()> page) {
        auto *action = new QAction(this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this,
                [this, page] { m_runner.run([&] { m_pages->setCurrentIndex(page()); }); });
        addAction(action);
    };
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), QStringLiteral("priorPageKey"), [this] {
        return (m_pages->currentIndex() + m_pages->count() - 1) % m_pages->count();
    });
    addKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), QStringLiteral("nextPageKey"),
           [this] { return (m_pages->currentIndex() + 1) % m_pages->count(); });
    for (int n = 0; n < m_pages->count(); ++n)
        addKey(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_1 + n)),
               QStringLiteral("page%1Key").arg(n + 1), [n] { return n; });
}

void EditorWindow::createBaseKeys()
{
    // On "Вопросы" the keys belong to the buttons of its tool bar; the window's own copies hand
    // them to those buttons from the other pages.
    const QKeySequence keys[] = {
        QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    const QList<QAction *> pageKeys = m_questions->findChildren<QAction *>();
    for (const QKeySequence &key : keys) {
        const auto own = std::find_if(pageKeys.begin(), pageKeys.end(), [&](const QAction *a) {
            return a->shortcuts().contains(key);
        });
        if (own == pageKeys.end())
            continue;
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("baseKey") + key.toString(QKeySequence::PortableText));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, *own, &QAction::trigger);
        addAction(action);
        m_baseKeys << action;
    }
}

void EditorWindow::followPageKeys(int index)
{
    // Two actions of one key at once would take it from both.
    const QWidget *page = m_pages->widget(index);
    for (QAction *action : std::as_const(m_baseKeys))
        action->setEnabled(!PageHasKey(page, action->shortcut()));
}

int EditorWindow::pageHelpContext() const
{
    return m_pages->property(HelpContextProperty).toInt();
}

int EditorWindow::helpContextOf(const QWidget *w) const
{
    for (; w; w = w->parentWidget()) {
        const QVariant context = w->property(HelpContextProperty);
        if (context.isValid())
            return context.toInt();
    }
    return kEditorHelpContext;
}

void EditorWindow::pageChanged(int index)
{
    m_runner.run([&] {
        m_pages->setProperty(HelpContextProperty, PageHelpContext(index));
        followPageKeys(index);
        // The base just saved or opened is what a lesson registered now most likely asks.
        if (m_lessons && m_pages->widget(index)->isAncestorOf(m_lessons))
            m_lessons->offerQuestionFile(m_base->savedFile());
    });
}

// Commands ------------------------------------------------------------------------------------

void EditorWindow::openBase()
{
    m_runner.run([this] { m_base->open(); });
}

void EditorWindow::newBase()
{
    m_runner.run([this] { m_base->newBase(); });
}

void EditorWindow::saveBase()
{
    m_runner.run([this] { m_base->save(); });
}

void EditorWindow::saveBaseAs()
{
    m_runner.run([this] { m_base->saveAs(); });
}

void EditorWindow::undoChange()
{
    m_runner.run([this] { m_undo->undo(); });
}

void EditorWindow::redoChange()
{
    m_runner.run([this] { m_undo->redo(); });
}

void EditorWindow::showChangeHistory()
{
    // Nothing is being typed while the list is open: it is modal to the window.
    m_runner.run([this] {
        m_undo->settle();
        ShowUndoHistory(*m_undo, this);
    });
}

void EditorWindow::importQuestions()
{
    // Questions that the file gives no level take the level marked in the selector.
    m_runner.run([this] { m_base->importFile(m_questions->chosenLevel()); });
}

void EditorWindow::exportBase()
{
    m_runner.run([this] { m_base->exportBase(); });
}

QString EditorWindow::printedBaseName() const
{
    return BankBaseName(m_base->questionFileName());
}

void EditorWindow::printBase()
{
    m_runner.run([this] {
        const std::optional<QVector<QuestionRow>> rows = m_base->settledRows();
        if (!rows)
            return;
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("База вопросов ") + printedBaseName());
        if (askPrinter(printer))
            PrintBase(&printer, *rows, printedBaseName(), QDate::currentDate());
    });
}

void EditorWindow::previewBase()
{
    m_runner.run([this] {
        const std::optional<QVector<QuestionRow>> rows = m_base->settledRows();
        if (!rows)
            return;
        const QDate today = QDate::currentDate();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("База вопросов ") + printedBaseName());
        QPrintPreviewDialog preview(&printer, this);
        preview.setObjectName(QStringLiteral("basePreview"));
        preview.setWindowTitle(QStringLiteral("Предварительный просмотр: база вопросов ")
                               + printedBaseName());
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
            PrintBase(target, *rows, printedBaseName(), today);
        });
        preview.resize(800, 700);
        preview.exec();
    });
}

bool EditorWindow::askPrinter(QPrinter &printer)
{
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("basePrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Printing to a file writes it as a save does.
    RefuseInstalledFolderTarget(printer.outputFileName(), InstalledProgramFolder(),
                                m_dataFolder);
    return true;
}

void EditorWindow::checkBase()
{
    m_runner.run([this] {
        // The base as the grid shows it, the record being edited with its changes.
        const WorkTable &table = m_base->table();
        QVector<QuestionRow> shown;
        for (int row = 0; row < table.rowCount(); ++row)
            shown << table.row(row);
        const QVector<BaseFinding> findings = CheckBase(shown, m_dataFolder);
        delete m_checkDialog.data(); // the list of an earlier check is out of date
        m_checkDialog = new BaseCheckDialog(findings, this);
        m_checkDialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_checkDialog, &BaseCheckDialog::recordChosen, m_questions,
                &QuestionsPage::goToRecord);
        m_checkDialog->show();
    });
}

void EditorWindow::exitProgram()
{
    close();
}

void EditorWindow::openPageHelp()
{
    m_runner.run([this] { showHelpTopic(pageHelpContext()); });
}

void EditorWindow::openHelpContents()
{
    m_runner.run([this] { showHelpContents(); });
}

void EditorWindow::showAbout()
{
    m_runner.run([this] { ShowEditorAbout(this); });
}

void EditorWindow::openWebPage()
{
    m_runner.run([this] { OpenProgramWebPage(this); });
}

void EditorWindow::writeToAuthor()
{
    m_runner.run([this] { OpenMailToAuthor(this); });
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // A failed save keeps the window open too, so that nothing typed is lost.
    bool mayClose = false;
    m_runner.run([&] { mayClose = m_base->close(); });
    if (mayClose) {
        rememberLayout();
        event->accept();
    }
    else
        event->ignore();
}

void EditorWindow::showHelpTopic(int context)
{
    ShowPageHelp(context, this);
}

void EditorWindow::showHelpContents()
{
    ShowHelpContentsAndSearch(this);
}

// The display of the question base ------------------------------------------------------------

bool EditorWindow::askYesNo(const QString &text)
{
    return AskYesNo(text, this);
}

bool EditorWindow::askOkCancel(const QString &text)
{
    return QMessageBox::warning(this, QStringLiteral("Предупреждение"), text,
                                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

YesNoCancel EditorWindow::askYesNoCancel(const QString &text)
{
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

bool EditorWindow::askRecover(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), text, QMessageBox::NoButton,
                    this);
    QPushButton *recover = box.addButton(QStringLiteral("Восстановить"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Нет"), QMessageBox::RejectRole);
    box.setDefaultButton(recover);
    box.exec();
    return box.clickedButton() == recover;
}

void EditorWindow::errorBox(const QString &text)
{
    ErrorBox(text, this);
}

void EditorWindow::infoBox(const QString &text)
{
    QMessageBox::information(this, windowTitle(), text);
}

void EditorWindow::showReport(const QString &title, const QString &summary, const QString &details)
{
    QMessageBox box(QMessageBox::Information, title, summary, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("reportBox"));
    // The list may run to thousands of lines: the box shows it in its scrolled details.
    box.setDetailedText(details);
    box.exec();
}

void EditorWindow::showNotice(const QString &title, const QString &summary, const QString &details)
{
    m_questions->showNotice(title, summary, details);
}

std::optional<QString> EditorWindow::chooseOpenFile(const FileDialogSetup &setup)
{
    return RunFileDialog(this, setup, false, QStringLiteral("fileDialog"));
}

std::optional<QString> EditorWindow::chooseSaveFile(const FileDialogSetup &setup)
{
    return RunFileDialog(this, setup, true, QStringLiteral("fileDialog"));
}

void EditorWindow::showWait(const QString &caption)
{
    ShowWaitWindow(caption, this);
}

void EditorWindow::closeWait()
{
    CloseWaitWindow();
}

void EditorWindow::setBaseCommandsEnabled(bool enabled)
{
    // Import stays on: without a base it starts a new one.
    m_save->setEnabled(enabled);
}
