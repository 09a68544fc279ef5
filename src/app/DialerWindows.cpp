/*
 * Builds and wires the dialer's windows over a DialerCore. The constructor registers the
 * side-window factories and fills the main window's command table. createMainWindow and
 * createSignInDialog hand the start-up sequence small port handles that own the windows. Account
 * Login swaps the main window for a fresh sign-in dialog and back. This object reaches the windows
 * only through QPointer members, so a destroyed window reads as null rather than dangling. The
 * main window's modal run is a local event loop that ends on the model's ended signal, not on the
 * window closing.
 */
#include "app/DialerWindows.h"

#include "app/AudioWindows.h"
#include "app/CallNotifications.h"
#include "app/DialerCore.h"
#include "app/ServicesCommands.h"
#include "contacts/CContact.h"
#include "controls/MessageBox.h"
#include "history/CCall.h"
#include "mainwnd/CAboutDlg.h"
#include "mainwnd/CZebSoftPhoneDlg.h"
#include "platform/InstallLayout.h"
#include "settings/COptions.h"
#include "settings/WindowStacking.h"
#include "signin/CLogin.h"
#include "signin/CMainLogin.h"

#include <QApplication>
#include <QEventLoop>
#include <QFutureWatcher>

namespace orvanta {

namespace {

class MainWindowHandle : public MainWindowPort {
public:
    MainWindowHandle(DialerCore& core, std::unique_ptr<CZebSoftPhoneDlg> window)
            : core_(core), window_(std::move(window))
    {
    }

    bool loadEngineLibrary() override
    {
        // The library loads on a worker thread; the event loop runs while
        // it finishes, so the GUI thread does not wait on it.
        const QFuture<bool> loading = core_.engineLoaded();
        // The future is checked again after the watcher is attached, so a load that finished in
        // between never enters a loop that no signal would end.
        if (!loading.isFinished()) {
            QEventLoop loop;
            QFutureWatcher<bool> watcher;
            QObject::connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
            watcher.setFuture(loading);
            if (!loading.isFinished()) {
                loop.exec();
            }
        }
        // The background load is done by now, so loadEngine() returns its result without blocking
        // the GUI thread.
        if (core_.loadEngine()) {
            return true;
        }
        showMessage(window_.get(), QStringLiteral("Unable to Load DLL"));
        return false;
    }
    void takeSignInRecord(const SignInRecord& record, bool autoSignIn) override
    {
        core_.start(record, autoSignIn);
    }
    // Runs until the model ends the run. Hiding the window (tray, Account
    // Login) does not end it, unlike a dialog's own modal loop.
    End runModal() override
    {
        MainWindowModel& model = core_.mainWindow();
        window_->show();
        model.open();
        // open() may already end the run; entering the loop then would wait for an ended signal
        // that was already sent.
        if (!model.finished()) {
            QEventLoop loop;
            QObject::connect(&model, &MainWindowModel::ended, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // SignInByHand makes the start-up loop prefill the sign-in dialog with the saved record
        // and then run the main window again.
        return model.handedOverToSignIn() ? End::SignInByHand : End::Closed;
    }

private:
    DialerCore& core_;
    std::unique_ptr<CZebSoftPhoneDlg> window_;
};

class SignInDialogHandle : public SignInDialogPort {
public:
    explicit SignInDialogHandle(std::unique_ptr<CMainLogin> dialog) : dialog_(std::move(dialog)) {}

    void prefill(std::int32_t savePassword, const QString& reservedText, const QString& userName,
                 const QString& password) override
    {
        dialog_->prefill(savePassword, reservedText, userName, password);
    }
    bool runModal() override { return dialog_->exec() == QDialog::Accepted; }

private:
    std::unique_ptr<CMainLogin> dialog_;
};

}

std::filesystem::path engineLibraryPath()
{
    return platform::engineLibraryFor(QCoreApplication::applicationDirPath().toStdString(),
                                      EngineLibrary::kFileName);
}

DialerWindows::DialerWindows(DialerCore& core) : core_(core)
{
    coordinator_.add(WindowId::About, [] { return std::make_unique<CAboutDlg>(); });
    coordinator_.add(
        WindowId::Contacts,
        [this] {
            return sidePanel(std::make_unique<CContact>(core_.contacts(), core_.viewDialer()));
        },
        true);
    coordinator_.add(
        WindowId::RecentCalls,
        [this] { return sidePanel(std::make_unique<CCall>(core_.callLog(), core_.viewDialer())); },
        true);
    addCommands();
    // The opener captures this, so the destructor clears it before this object goes and the model
    // can no longer call into it.
    core_.mainWindow().setAccountLoginOpener([this] { openAccountLogin(); });
}

DialerWindows::~DialerWindows()
{
    core_.mainWindow().setAccountLoginOpener({});
    // QPointer nulls itself when its dialog is destroyed, so this deletes only a sign-in dialog
    // that still exists; deleting null does nothing.
    delete signInDialog_.data();
}

CZebSoftPhoneDlg* DialerWindows::mainWindow() const
{
    return mainWindow_;
}

CMainLogin* DialerWindows::signInDialog() const
{
    return signInDialog_;
}

void DialerWindows::addCommands()
{
    MainWindowModel& model = core_.mainWindow();
    CommandTable& commands = model.commands();
    // Preconditions combine as bit flags: Account Login needs both a registration and an idle
    // line.
    commands.add({CommandId::AccountLogin, QStringLiteral("Account Login"), kRegistered | kIdleLine,
                  [&model] { model.accountLogin(); }});
    commands.add({CommandId::About, QStringLiteral("About..."), kIdleLine,
                  [this] { coordinator_.show(WindowId::About); }});
    // The recharge page has a command but no place in the original menus.
    commands.add({CommandId::RechargePage, QStringLiteral("Recharge Online"), kNoPrecondition,
                  [&model] { model.openRecharge(); }});
    // A callable rather than a pointer, because the main window is made later in createMainWindow;
    // before then, or after it is destroyed, the QPointer yields null.
    addServicesCommands(commands, core_.accountServices(),
                        [this]() -> QWidget* { return mainWindow_.data(); });
    // Also reached by the window's own buttons.
    commands.add({CommandId::Contacts, QStringLiteral("Contacts"), kRegistered,
                  [this] { showSidePanel(WindowId::Contacts, SidePanel::Side::Right); }});
    commands.add({CommandId::RecentCalls, QStringLiteral("Recent Calls"), kRegistered,
                  [this] { showSidePanel(WindowId::RecentCalls, SidePanel::Side::Left); }});
    // The audio commands open the settings sheet straight at its Audio page.
    addAudioCommands(commands, coordinator_, core_.audio(),
                     [this] { runSettings(mainWindow_, SheetItem{SheetPage::Audio}); });
    commands.add({CommandId::Settings, QStringLiteral("Settings"), kNoPrecondition,
                  [this] { runSettings(mainWindow_); }});
    commands.add({CommandId::Exit, QStringLiteral("Exit"), kNoPrecondition,
                  [&model] { model.requestQuit(false); }});
    // Reached by the window's own button only.
    commands.add({CommandId::ManualLogin, QStringLiteral("Login"), kNoPrecondition,
                  [this] { runManualLogin(); }, false});
}

std::unique_ptr<QWidget> DialerWindows::sidePanel(std::unique_ptr<SidePanel> panel)
{
    // The panel is the connection's context, so the connection ends with the panel. The button may
    // not exist yet, or may be gone, hence the null check.
    QObject::connect(panel.get(), &SidePanel::closed, panel.get(), [this] {
        if (showRecentCalls_) {
            showRecentCalls_->show();
        }
    });
    return panel;
}

void DialerWindows::showSidePanel(WindowId id, SidePanel::Side side)
{
    // With no main window there is nothing to place the panel beside.
    if (!mainWindow_) {
        return;
    }
    // The cast relies on both registered side windows being made through sidePanel(). A null
    // window from the coordinator is skipped.
    if (auto* panel = static_cast<SidePanel*>(coordinator_.window(id))) {
        panel->showBeside(*mainWindow_, side);
    }
}

bool DialerWindows::runSettings(QWidget* parent, std::optional<SheetItem> page)
{
    OptionsSheetServices services = core_.settings().sheetServices();
    // The audio page comes from the audio feature and is added to the services before the sheet is
    // built.
    services.audioPage = &core_.audio().audioPage();
    COptions sheet(services, parent);
    if (page) {
        sheet.select(*page);
    }
    return sheet.exec() == QDialog::Accepted;
}

// The manual SIP account dialog, only while no line has a call.
void DialerWindows::runManualLogin()
{
    if (!core_.calls().state().callLinesFree()) {
        return;
    }
    SettingsFeature& settings = core_.settings();
    // The settings opener captures sheetParent by reference. It starts as the main window and is
    // switched to the login dialog once that exists, so a sheet opened from the dialog is modal
    // over the dialog. The reference is valid only while exec() runs here.
    QWidget* sheetParent = mainWindow_;
    CLogin dialog(
        settings.accounts(), settings.accountSession(), core_.services().webApiUrl(),
        [this, &sheetParent] { return runSettings(sheetParent); }, mainWindow_);
    sheetParent = &dialog;
    dialog.exec();
}

void DialerWindows::addWindowButtons(CZebSoftPhoneDlg& window)
{
    MainWindowFace& face = window.face();
    MainWindowModel& model = core_.mainWindow();
    // Each button runs its command through the model by id, so a button and its menu entry share
    // the command row filled in addCommands.
    const auto runs = [&model](CommandId id) { return [&model, id] { model.run(id); }; };
    face.addCommandButton(QStringLiteral("Contacts"), QStringLiteral("Contacts"),
                          runs(CommandId::Contacts));
    face.addCommandButton(QStringLiteral("Recent"), QStringLiteral("Recent Calls"),
                          runs(CommandId::RecentCalls));
    face.addCommandButton(QStringLiteral("Login"), QStringLiteral("Login"),
                          runs(CommandId::ManualLogin));
    // Shown once a side window was closed: it brings the recent calls back.
    showRecentCalls_ = face.addCommandButton(
        QStringLiteral("<<"), QStringLiteral("Recent Calls"),
        [this] { showSidePanel(WindowId::RecentCalls, SidePanel::Side::Left); },
        QStringLiteral("<<"));
    // Kept hidden until a side panel's closed signal shows it.
    showRecentCalls_->hide();
}

std::unique_ptr<MainWindowPort> DialerWindows::createMainWindow()
{
    auto window = std::make_unique<CZebSoftPhoneDlg>(CZebSoftPhoneDlg::Parts{
        core_.mainWindow(), core_.calls(), core_.callView(), core_.balance()});
    // Set before the buttons and connections below, which read mainWindow_.
    mainWindow_ = window.get();
    addWindowButtons(*window);
    QObject::connect(window.get(), &CZebSoftPhoneDlg::sideWindowsToHide, window.get(),
                     [this] { coordinator_.hideSideWindows(); });
    followAlwaysOnTop(window.get(), core_.settings().settings());
    // The notifier is built from the window's tray, and CallNotifications uses it. notifier_ is
    // declared before callNotifications_, so it is destroyed after it.
    notifier_ = platform::makeDesktopNotifier(*window->tray());
    callNotifications_ = std::make_unique<CallNotifications>(core_, *notifier_);
    QObject::connect(callNotifications_.get(), &CallNotifications::openWanted, window.get(),
                     [window = window.get()] {
                         window->show();
                         window->raise();
                         window->activateWindow();
                     });
    bindAudioControls(*window, core_.audio());
    // The handle owns the window from here on; this object keeps only the QPointer.
    return std::make_unique<MainWindowHandle>(core_, std::move(window));
}

std::unique_ptr<SignInDialogPort> DialerWindows::createSignInDialog(MainWindowPort&)
{
    // Passes this as the SignInMainWindow, so the dialog can call quitApplication and
    // showMainWindow. The main-window port argument is not used.
    auto dialog = std::make_unique<CMainLogin>(core_.signInParts(*this), SignInFlow::Mode::StartUp);
    signInDialog_ = dialog.get();
    return std::make_unique<SignInDialogHandle>(std::move(dialog));
}

// A new sign-in dialog each time, in place of the hidden main window; the
// main window takes the dialog's place again when it closes.
void DialerWindows::openAccountLogin()
{
    coordinator_.hideSideWindows();
    // Allocated on the heap and shown without exec(), so runModal's event loop keeps running.
    // closeAccountLogin frees it with deleteLater.
    auto* dialog = new CMainLogin(core_.signInParts(*this), SignInFlow::Mode::AccountLogin);
    const SignInRecord& current = core_.session().credentials();
    dialog->prefill(current.savePassword, current.reservedText, current.userName, current.password);
    signInDialog_ = dialog;
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog](int result) {
        closeAccountLogin(dialog, result == QDialog::Accepted);
    });
    if (mainWindow_) {
        mainWindow_->hide();
    }
    // Application-modal, so the hidden main window and the other windows take no input while the
    // dialog is open.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void DialerWindows::closeAccountLogin(CMainLogin* dialog, bool signedIn)
{
    MainWindowModel& model = core_.mainWindow();
    // If the run has already ended (for example, a quit from the dialog), the main window stays
    // hidden. Otherwise it reappears where the dialog was.
    if (mainWindow_ && !model.finished()) {
        mainWindow_->move(dialog->geometry().topLeft());
        mainWindow_->show();
    }
    // The window is shown before the model hears the result, so anything the model does next finds
    // it visible.
    model.accountLoginFinished(signedIn);
    // deleteLater, because this runs inside the dialog's own finished signal.
    dialog->deleteLater();
}

void DialerWindows::quitApplication()
{
    MainWindowModel& model = core_.mainWindow();
    // quitNow is called only while the model is running; otherwise this does nothing.
    if (model.running()) {
        model.quitNow();
    }
}

void DialerWindows::showMainWindow()
{
    if (mainWindow_) {
        mainWindow_->show();
    }
}

void DialerWindows::terminate()
{
    // The model quits first so its records are saved before the application's exit ends the loops.
    if (core_.mainWindow().running()) {
        core_.mainWindow().quitNow();
    }
    // Ends every event loop, the modal ones included (message boxes, the
    // sign-in dialog), and any wait started after this.
    QCoreApplication::exit(0);
}

}
