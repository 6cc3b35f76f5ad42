/*
 * The "Темы" page, where a lesson's fields are edited by hand and saved to the store. Leaving the
 * code field calls loadLesson, which fills the fields from the store and uses the typed values as
 * defaults. Leaving the faculty or discipline box saves its text into the reference list and adds
 * it to the box's items. Editing the topic puts that topic's question file into the file field. If
 * the topic has no file, the file from offerQuestionFile goes there instead. When the store keeps
 * lesson openings, a LessonOpeningPanel under the fields acts on the code typed, or on the lesson
 * shown if none is typed. Every QnError goes to ShowPageError through errorHook.
 */
#include "lessonspage.h"

#include "cp1251.h"
#include "lessonopeningpanel.h"
#include "lessons.h"
#include "messageboxes.h"
#include "pageparts.h"
#include "toolbars.h"
#include "qnerror.h"
#include "registry.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Turns the letters of the code field into capitals as they are typed or pasted.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Every input is made upper case with UpperCp1251 and always accepted, so pasted text is
    // upper-cased too.
    State validate(QString &input, int &) const override
    {
        input = UpperCp1251(input);
        return Acceptable;
    }
};

// A question file as the file field shows it: the full native path, quoted when it holds a blank.
QString FileFieldText(const QString &path)
{
    // An empty path gives an empty field, not the absolute path of the current directory.
    if (path.isEmpty())
        return QString();
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Example: "C:\My Files\a.faq" becomes "\"C:\My Files\a.faq\"" with quotes, while
    // "C:\Data\a.faq" stays unquoted. UnquotedPath removes the quotes again when browsing.
    return full.contains(QLatin1Char(' ')) ? QLatin1Char('"') + full + QLatin1Char('"') : full;
}

// The fields at the window's first size (649 x 486 with its frame): labels right-aligned before
// the fields, fields 450 wide at x 150, 26 high and 38 apart; they widen with the page, the
// labels keep their column.
constexpr int LabelWidth = 140;
constexpr int LabelGap = 10;
constexpr int FieldHeight = 26;
constexpr int FirstRowTop = 20;
constexpr int RowGap = 12;
constexpr int RightMargin = 41;

} // namespace

// m_filesFolder is empty without a server. topicFolder then falls back to `folder`.
LessonsPage::LessonsPage(ClassStore &store, const QString &folder, QWidget *parent)
    : QWidget(parent), m_store(store), m_folder(folder), m_filesFolder(EditorFilesFolder(store))
{
    setObjectName(QStringLiteral("lessonsPage"));
    m_bar = MakeToolBar(this, QStringLiteral("lessonsToolBar"));
    m_save = AddToolButton(m_bar, QStringLiteral("saveLessonButton"),
                           QStringLiteral("Сохранить тему!"),
                           QStringLiteral(":/pictures/editor/save.png"));
    m_help = AddToolButton(m_bar, QStringLiteral("lessonsHelpButton"),
                           QStringLiteral("Подсказка"),
                           QStringLiteral(":/pictures/editor/hint.png"));
    connect(m_save, &QToolButton::clicked, this, &LessonsPage::saveLesson);
    // Ctrl+S also saves the lesson.
    BindKey(m_save, QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(m_help, &QToolButton::clicked, this, &LessonsPage::helpRequested);

    // The fields in a column of rows on the area under the tool bar.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("lessonFields"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(area, 1);

    // One font for every caption and field, 16 pixels high.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(16);

    auto *rows = new QGridLayout(area);
    rows->setContentsMargins(0, FirstRowTop, RightMargin, 0);
    rows->setHorizontalSpacing(LabelGap);
    rows->setVerticalSpacing(RowGap);
    rows->setColumnMinimumWidth(0, LabelWidth);
    rows->setColumnStretch(1, 1);

    int row = 0;
    // Each call adds one grid row, with the caption right-aligned in column 0 and the field in
    // column 1. The status tip is the tooltip flattened to one line. The caption is the field's
    // buddy, so its mnemonic moves focus to the field. The shared `row` counter tells where the
    // panel and the stretch row go afterwards.
    const auto place = [&](QWidget *field, const QString &name, const QString &label,
                           const QString &hint) {
        field->setObjectName(name);
        field->setFont(font);
        field->setToolTip(hint);
        field->setStatusTip(QString(hint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        field->setFixedHeight(FieldHeight);
        auto *caption = new QLabel(label, area);
        caption->setFont(font);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(caption, row, 0);
        rows->addWidget(field, row, 1);
        auto *shadow = new QGraphicsDropShadowEffect(caption);
        shadow->setBlurRadius(0);
        shadow->setOffset(1, 1);
        shadow->setColor(QColor(160, 160, 160));
        caption->setGraphicsEffect(shadow);
        caption->setBuddy(field);
        ++row;
    };
    // NoInsert: pressing Enter in a box never adds an item. Items come only from the reference
    // lists or from confirmEntry after a save.
    const auto combo = [area]() {
        auto *box = new QComboBox(area);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(12);
        return box;
    };

    m_code = new QLineEdit(area);
    m_code->setValidator(new UpperCaseValidator(m_code));
    place(m_code, QStringLiteral("lessonCodeField"), QStringLiteral("Шифр занятия:"),
          QStringLiteral("Введите код для создания нового занятия,\nили редактирования существующего!"));
    m_faculty = combo();
    place(m_faculty, QStringLiteral("facultyBox"), QStringLiteral("Факультет:"),
          QStringLiteral("Введите, или выберите из списка,\nнаименование факультета!"));
    m_course = new QLineEdit(area);
    place(m_course, QStringLiteral("courseField"), QStringLiteral("Курс :"), QString());
    m_group = new QLineEdit(area);
    place(m_group, QStringLiteral("groupField"), QStringLiteral("Группа :"), QString());
    m_discipline = combo();
    place(m_discipline, QStringLiteral("disciplineBox"), QStringLiteral("Дисциплина :"),
          QStringLiteral("Введите, или выберите из списка,\nнаименование дисциплины!"));
    m_topic = combo();
    place(m_topic, QStringLiteral("topicBox"), QStringLiteral("Тема :"),
          QStringLiteral("Введите, или выберите из списка,\nтему занятия!"));
    m_file = new QLineEdit(area);
    place(m_file, QStringLiteral("questionFileField"), QStringLiteral("Вопросы :"),
          QStringLiteral("Выберите файл с вопросами!"));
    m_browse = m_file->addAction(QIcon(QStringLiteral(":/pictures/editor/open.png")),
                                 QLineEdit::TrailingPosition);
    m_browse->setObjectName(QStringLiteral("questionFileBrowse"));
    m_browse->setToolTip(QStringLiteral("Подклеить файл!"));
    connect(m_browse, &QAction::triggered, this, &LessonsPage::browseQuestionFile);

    // The tab order follows the rows from top to bottom, ending at the file field.
    setTabOrder(m_code, m_faculty);
    setTabOrder(m_faculty, m_course);
    setTabOrder(m_course, m_group);
    setTabOrder(m_group, m_discipline);
    setTabOrder(m_discipline, m_topic);
    setTabOrder(m_topic, m_file);

    // Only these three fields act when they lose focus. See eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(m_code), static_cast<QWidget *>(m_faculty),
                       static_cast<QWidget *>(m_discipline)})
        w->installEventFilter(this);
    // Each change of the topic text, typed or chosen, updates the file field.
    connect(m_topic, &QComboBox::editTextChanged, this, &LessonsPage::showTopicFile);

    // The code field's lesson opened and closed for play, where the store keeps such times.
    if (m_store.keepsLessonOpenings()) {
        m_opening = new LessonOpeningPanel(
            m_store,
            [this]() -> std::optional<QString> {
                // The code typed, else the lesson shown (the code field empties on a save).
                const QString typed = m_code->text().trimmed();
                // After a save the code field is empty, so the buttons still act on the lesson
                // that was last shown.
                return typed.isEmpty() ? m_opening->lesson() : typed;
            },
            LessonOpeningPanel::StatePlace::Below, area);
        m_opening->layout()->setContentsMargins(0, 0, 0, 0);
        // The panel's hooks go through the page's hooks, so tests of the page also cover the
        // panel's errors and its close question.
        m_opening->errorHook = [this](const QString &text) { ShowPageError(errorHook, text, this); };
        m_opening->askYesNoHook = [this](const QString &text) {
            return askYesNoHook ? askYesNoHook(text) : AskYesNo(text, this);
        };
        // The panel sits under the fields in the field column, and the next row takes the stretch.
        rows->addWidget(m_opening, row++, 1);
    }
    rows->setRowStretch(row, 1);
    loadLists();
}

void LessonsPage::loadLists()
{
    // The boxes keep their texts; a list never puts its first item into the box by itself.
    const auto fill = [](QComboBox *box, const QStringList &items) {
        const QString text = box->currentText();
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
        box->setEditText(text);
    };
    // A failed reference list is reported, and the topic list is still filled afterwards.
    try {
        fill(m_faculty, LoadReferenceList(m_filesFolder + FacultyListName()));
        fill(m_discipline, LoadReferenceList(m_filesFolder + DisciplineListName()));
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
    }
    fill(m_topic, LoadTopics(topicFolder()));
    // Resets the browse folder to the page's folder, as the header describes for loadLists.
    m_lastFolder = m_folder;
}

bool LessonsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field for another control of the window; not a switch to another window
        // nor the opening of the field's own drop-down list.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A switch to another window or the box's own drop-down list also removes focus. Neither
        // counts as leaving the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == m_code)
                loadLesson();
            else if (watched == m_faculty)
                confirmFaculty();
            else if (watched == m_discipline)
                confirmDiscipline();
        }
    }
    // The event is never eaten, so the field still gets its focus-out as usual.
    return QWidget::eventFilter(watched, event);
}

void LessonsPage::confirmEntry(QComboBox *box, const QString &listFile)
{
    // The box's text is set back from `text` in both outcomes. What SaveReferenceEntry leaves in
    // `text` is what the box ends up showing.
    QString text = box->currentText();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    const int before = items.size();
    try {
        SaveReferenceEntry(text, items, listFile);
    } catch (const QnError &e) {
        box->setEditText(text);
        ShowPageError(errorHook, e.message(), this);
        return;
    }
    box->setEditText(text);
    // A new entry lengthens the list by one at its end. Example: 5 items before and 6 after means
    // the 6th is added to the box. A duplicate leaves the count at 5, and nothing is added.
    if (items.size() > before)
        box->addItem(items.constLast());
}

void LessonsPage::confirmFaculty()
{
    confirmEntry(m_faculty, m_filesFolder + FacultyListName());
}

void LessonsPage::confirmDiscipline()
{
    confirmEntry(m_discipline, m_filesFolder + DisciplineListName());
}

void LessonsPage::showTopicFile(const QString &topic)
{
    const QString file = TopicQuestionFile(topic, topicFolder());
    // A topic with no file of its own shows the offered file. With no offer, the field empties.
    m_file->setText(file.isEmpty() ? m_offered : file);
}

void LessonsPage::offerQuestionFile(const QString &path)
{
    const QString offered = FileFieldText(path);
    // Example: the field holds the previous offer "a.faq" and "b.faq" is offered, so the field
    // shows "b.faq". Had the teacher typed "c.faq", the field keeps it, but "b.faq" is still
    // remembered for showTopicFile.
    if (m_file->text().isEmpty() || m_file->text() == m_offered)
        m_file->setText(offered);
    m_offered = offered;
}

void LessonsPage::loadLesson()
{
    // The typed values go to the store as defaults for fields that the store's lesson does not
    // fill.
    const Lesson current{m_faculty->currentText(), m_course->text(), m_group->text(),
                         m_discipline->currentText(), m_topic->currentText(), m_file->text()};
    // A server that does not answer (or a login the teacher cancelled) leaves the fields as typed.
    Lesson read;
    try {
        read = m_store.loadLesson(m_code->text(), current);
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
        return;
    }
    m_faculty->setEditText(read.faculty);
    m_discipline->setEditText(read.discipline);
    m_course->setText(read.course);
    m_group->setText(read.group);
    m_topic->setEditText(read.topic);
    m_file->setText(read.questionFile);
    // The panel gets the trimmed upper-case code, the same form the validator gives the field.
    if (m_opening)
        m_opening->showLesson(UpperCp1251(m_code->text().trimmed()));
}

void LessonsPage::saveLesson()
{
    const Lesson lesson{m_faculty->currentText(), m_course->text(), m_group->text(),
                        m_discipline->currentText(), m_topic->currentText(), m_file->text()};
    try {
        SaveLessonPage(m_code->text(), lesson, m_store, topicFolder());
    } catch (const QnError &e) {
        ShowPageError(errorHook, e.message(), this);
        return;
    }
    // Only a successful save empties the fields. A failed one leaves them for correction.
    m_faculty->setEditText(QString());
    m_discipline->setEditText(QString());
    m_course->clear();
    m_group->clear();
    m_code->clear();
    m_topic->setEditText(QString());
    m_file->clear();
}

void LessonsPage::browseQuestionFile()
{
    // The quotes that FileFieldText adds are stripped first, so QFileInfo sees a real path.
    const QString current = UnquotedPath(m_file->text());
    const QFileInfo info(current);
    FileDialogSetup setup;
    setup.title = QStringLiteral("Подклеить файл");
    setup.filter = QStringLiteral("файлы вопросв (*.faq)");
    setup.defaultSuffix = QStringLiteral("faq");
    // The dialog starts in the current file's folder if that folder exists, otherwise in the last
    // folder used.
    setup.folder = !current.isEmpty() && info.dir().exists() ? info.absolutePath() : m_lastFolder;
    setup.fileName = current.isEmpty() ? QString() : info.fileName();
    const std::optional<QString> chosen = chooseFile(setup);
    // A cancel or an empty choice leaves both the field and the remembered folder unchanged.
    if (!chosen || chosen->isEmpty())
        return;
    m_lastFolder = QFileInfo(*chosen).absolutePath();
    m_file->setText(FileFieldText(*chosen));
}

std::optional<QString> LessonsPage::chooseFile(const FileDialogSetup &setup)
{
    if (chooseFileHook)
        return chooseFileHook(setup);
    // The hook replaces the file dialog in tests.
    return RunFileDialog(this, setup, false, QStringLiteral("questionFileDialog"));
}
