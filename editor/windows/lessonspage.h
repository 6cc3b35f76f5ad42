#pragma once
// The lessons page "Темы": the teacher registers a lesson (code, faculty, course, group,
// discipline, topic and question file) in "vorbal.ini". Typing the code of a registered lesson
// and leaving the field fills the page from the registry. Faculties and disciplines are offered
// from the reference lists "VORB1.SPR" and "VORB2.SPR" (in the current directory), topics from
// the topic map of "dremix.ini", which also remembers each topic's question file.

#include "editordisplay.h"
#include "programfolder.h"

#include <QWidget>

#include <functional>
#include <optional>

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

    // `folder` (with a trailing separator) holds "vorbal.ini" and "dremix.ini"; the lists are
    // loaded at once, as at the editor's start.
    explicit LessonsPage(const QString &folder = DataFolder(), QWidget *parent = nullptr);

    // Fills the faculty and discipline lists from the reference lists and the topic list from
    // the topic map; the question file dialog starts in the program folder again.
    void LoadLists();

    // Handlers.
    void ComboBox1Exit(); // confirm the faculty (SaveSpr with "VORB1.SPR")
    void ComboBox2Exit(); // confirm the discipline (SaveSpr with "VORB2.SPR")
    void ComboBox3Change(const QString &topic); // the topic's question file into the file field
    void Edit3Exit();      // load the lesson of the code, the fields as defaults
    void TemaButton2Click(); // save the lesson and empty the fields
    void BrowseQuestionFile(); // the file field's browse button

    // The help button SpeedButton12; the main window connects it to the page help.
    QToolButton *HelpButton() const { return m_help; }

    // Test hooks: when set, they replace the error box and the question file dialog.
    std::function<void(const QString &text)> errorHook;
    std::function<std::optional<QString>(const FileDialogSetup &setup)> chooseFileHook;

signals:
    void helpRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConfirmEntry(QComboBox *box, const QString &listFile);
    std::optional<QString> ChooseFile(const FileDialogSetup &setup);

    QString m_folder;
    QString m_lastFolder; // folder of the last chosen question file
    QWidget *m_bar; // the page tool bar
    QToolButton *m_save;
    QToolButton *m_help;
    QLineEdit *m_code;        // Edit3
    QComboBox *m_faculty;     // ComboBox1
    QLineEdit *m_course;      // Edit1
    QLineEdit *m_group;       // Edit2
    QComboBox *m_discipline;  // ComboBox2
    QComboBox *m_topic;       // ComboBox3
    QLineEdit *m_file;        // FilenameEdit1
    QAction *m_browse;
};
