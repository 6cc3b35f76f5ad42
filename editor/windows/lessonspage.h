#pragma once
// The lessons page "Темы": the teacher registers a lesson (code, faculty, course, group,
// discipline, topic and question file) in "vorbal.ini". Typing the code of a registered lesson
// and leaving the field fills the page from the registry. Faculties and disciplines are offered
// from the reference lists "VORB1.SPR" and "VORB2.SPR" (in the current directory), topics from
// the topic map of "dremix.ini", which also remembers each topic's question file. With a school's
// server, the lists and the map are the teacher's own for that server (EditorFilesFolder), and
// the lesson of the code field is opened and closed for play under the fields.

#include "classstore.h"
#include "editordisplay.h"
#include "programfolder.h"

#include <QWidget>

#include <functional>
#include <optional>

class LessonOpeningPanel;
class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;

class LessonsPage : public QWidget
{
    Q_OBJECT
public:
    // The help topic of the page "Темы" in "vorbal.hlp".
    static constexpr int HelpContext = 60;

    // `store` keeps the lessons (it must outlive the page); `folder` (with a trailing separator)
    // holds "dremix.ini"; the lists are loaded at once, as at the editor's start.
    explicit LessonsPage(ClassStore &store, const QString &folder = DataFolder(),
                         QWidget *parent = nullptr);

    // Fills the faculty and discipline lists from the reference lists and the topic list from
    // the topic map; the question file dialog starts in the program folder again.
    void loadLists();

    // What leaving the faculty or the discipline box does: its text goes into the reference list
    // (SaveReferenceEntry with "VORB1.SPR" or "VORB2.SPR").
    void confirmFaculty();
    void confirmDiscipline();
    // The topic's question file into the file field.
    void showTopicFile(const QString &topic);
    // What leaving the code field does: loads the lesson of the code, the fields as defaults.
    void loadLesson();
    // Saves the lesson and empties the fields.
    void saveLesson();
    // The file field's browse button.
    void browseQuestionFile();
    // Offers `path` (the base just saved or opened on "Вопросы"; empty for none) as the lesson's
    // question file: it goes into the file field when the field is empty or still holds the
    // previous offer, and stands there for a topic that has no file of its own. A file the
    // teacher typed or chose stays.
    void offerQuestionFile(const QString &path);

    // The page's help button; the main window connects it to the page help.
    QToolButton *helpButton() const { return m_help; }

    // Test hooks: when set, they replace the error box, the question before a lesson is closed
    // and the question file dialog.
    std::function<void(const QString &text)> errorHook;
    std::function<bool(const QString &text)> askYesNoHook;
    std::function<std::optional<QString>(const FileDialogSetup &setup)> chooseFileHook;

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void confirmEntry(QComboBox *box, const QString &listFile);
    std::optional<QString> chooseFile(const FileDialogSetup &setup);

    ClassStore &m_store;
    QString m_folder;
    QString m_filesFolder; // the lists' and the map's folder with a server, else empty
    QString topicFolder() const { return m_filesFolder.isEmpty() ? m_folder : m_filesFolder; }
    QString m_lastFolder; // folder of the last chosen question file
    QString m_offered;    // offerQuestionFile, as the file field shows it
    QWidget *m_bar; // the page tool bar
    QToolButton *m_save;
    QToolButton *m_help;
    QLineEdit *m_code;
    QComboBox *m_faculty;
    QLineEdit *m_course;
    QLineEdit *m_group;
    QComboBox *m_discipline;
    QComboBox *m_topic;
    QLineEdit *m_file; // the lesson's question file
    QAction *m_browse;
    LessonOpeningPanel *m_opening = nullptr;
};
