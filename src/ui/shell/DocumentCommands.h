#pragma once
// New, Initialize, Open, Save, Save As and the question before closing: when
// the document is replaced, loaded or stored, and what the user is asked.
#include <QObject>
#include <QTimer>

#include "session/AppContext.h"

namespace kv::ui {

class frmMain;

constexpr int kMsgSaveChanges = 9006;
constexpr int kMsgOverwrite = 9007;
constexpr int kMsgConfirmNew = 9026;
constexpr int kNewDocDelayMs = 100;

class DocumentCommands : public QObject {
    Q_OBJECT
public:
    DocumentCommands(kv::AppContext& ctx, frmMain& main);

    bool IsModified() const { return !kv::DocumentMatchesTmp(ctx_.Doc); }

    void mnuFileNew_Click();
    void MnuInit_Click();
    void NewFileButton();          // tool bar: a new document; only a modified one is asked about
    void LoadNewDoc();             // closes the views, builds the document on a short delay
    void LoadNewDoc2();            // the first document, at once
    void mnuFileOpen_Click();
    // Opens a backup through the Open command's steps, as an untitled
    // document: saving it asks for a new name and never touches the backup.
    void OpenBackup(const std::string& path);
    bool mnuFileSave_Click();      // false when nothing was saved
    bool mnuFileSaveAs_Click();
    // The closing flow's question; false when the user cancelled the close.
    bool ConfirmClose();
    // The same question before a hand-over to another program version; Yes
    // never saves over keepFile (the file handed over). False: the user stays.
    bool ConfirmHandOver(const std::string& keepFile);

    QTimer& NewDocTimer() { return newDocTimer_; }
    QString FileFilter() const;

private:
    bool SaveDocument();
    // Yes at 9006: saves where the document belongs; an untitled document
    // goes through the Save As box. False when that box was cancelled.
    bool SaveBeforeReplacing();
    // The 9007 question for the file that will be written.
    bool ConfirmOverwrite(const std::string& path);
    void OpenDocument();
    void BuildNewDocument();
    // Builds the default document and shows it in a fresh channel table.
    void ShowDefaultDocument(bool keepAll);

    kv::AppContext& ctx_;
    frmMain& main_;
    QTimer newDocTimer_;
    bool discardAgreed_ = false;  // No at 9006 during this Open: a hand-over asks no second time
};

}  // namespace kv::ui
