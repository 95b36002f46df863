/*
 * Writes the open document to radios on several serial ports from one window. The constructor
 * builds the port list from ports that are present or have a device name, plus the options for
 * varying the ID code and message line and two tables: live rows per radio and one result row per
 * finished radio. Start collects the checked ports, parses the options, and hands them to a
 * kv::FleetWriter, with this window as its listener and a Platform that makes ports and timers.
 * The writer then calls back SlotChanged, Progress, RadioFinished and Finished, which fill the
 * tables through RadioRow. UpdateButtons locks the inputs while a run is active, and closing or
 * pressing Escape during a run asks the writer to stop instead.
 */
#include "ui/shell/FrmFleetWrite.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/SerialPort.h"
#include "platform/qt/QtSerialPort.h"
#include "session/AppContext.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

// Port numbers 1 to kPortCount are offered in FillPorts.
constexpr int kPortCount = 16;
constexpr int kHelpContext = 404;

// Texts of this window.
constexpr int kTitle = 27700;
constexpr int kPortsFrame = 27701;
constexpr int kVariationFrame = 27702;
constexpr int kOwnId = 27703;
constexpr int kIdStep = 27704;
constexpr int kMsgLine = 27705;
constexpr int kMsgHint = 27706;
constexpr int kPassword = 27707;
constexpr int kBandAnyway = 27708;
constexpr int kStation = 27709;
constexpr int kStart = 27710;
constexpr int kStop = 27711;
constexpr int kSaveReport = 27712;
constexpr int kColRadio = 27713;   // .. 27716: Radio, Port, Progress, Status
constexpr int kWaiting = 27717;
constexpr int kWriting = 27718;
constexpr int kWritten = 27719;
constexpr int kFailed = 27720;
constexpr int kUnplug = 27721;
constexpr int kResultCols = 27722;  // .. 27731: the record's columns
constexpr int kNoPort = 27732;
constexpr int kBadVariation = 27733;
constexpr int kReportFilter = 27734;
constexpr int kStopping = 27735;
constexpr int kVerified = 27737;
constexpr int kVerifyAfterWrite = 10320;  // as the Program menu says it
constexpr int kPortPrefix = 22002;

}  // namespace

// Gives the writer one port per chosen cable and Qt one-shot timers.
class FrmFleetWrite::Platform : public kv::FleetPlatform {
public:
    Platform(PortMaker make, std::vector<int> numbers) : make_(std::move(make)), numbers_(std::move(numbers)) {}
    std::unique_ptr<kv::SerialPort> MakePort(std::size_t index) override
    {
        // index is the cable's position among the checked ports. The maker gets that cable's port
        // number and index + 1 as the session number, so the first cable is session 1.
        return make_(numbers_[index], static_cast<int>(index) + 1);
    }
    std::unique_ptr<kv::OneShotTimer> MakeTimer() override { return std::make_unique<kv::QtOneShotTimer>(); }

private:
    PortMaker make_;
    std::vector<int> numbers_;
};

FrmFleetWrite::FrmFleetWrite(kv::AppContext& ctx, kv::SerialPort& port, PortMaker makePort,
                             std::function<void(int)> showHelp, QWidget* parent)
    : QDialog(parent), ctx_(ctx), port_(port), makePort_(std::move(makePort)), showHelp_(std::move(showHelp))
{
    setObjectName(QStringLiteral("FrmFleetWrite"));
    const kv::Language& l = ctx_.Lang;
    setWindowTitle(LangQ(l, kTitle));
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };

    auto* portsBox = new QGroupBox(LangQ(l, kPortsFrame), this);
    auto* portsLayout = new QVBoxLayout(portsBox);
    ListPorts = new QListWidget(portsBox);
    named(ListPorts, "ListPorts");
    ListPorts->setMinimumWidth(260);
    portsLayout->addWidget(ListPorts);

    auto* varBox = new QGroupBox(LangQ(l, kVariationFrame), this);
    auto* grid = new QGridLayout(varBox);
    CheckId = new QCheckBox(LangQ(l, kOwnId), varBox);
    named(CheckId, "CheckId");
    TextIdStart = new QLineEdit(QStringLiteral("1"), varBox);
    named(TextIdStart, "TextIdStart");
    TextIdStart->setMaxLength(10);
    // The start ID must be 1 to 10 digits with no sign.
    TextIdStart->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,10}")), TextIdStart));
    TextIdStep = new QLineEdit(QStringLiteral("1"), varBox);
    named(TextIdStep, "TextIdStep");
    // The step may be negative, so IDs can count down.
    TextIdStep->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]{1,10}")), TextIdStep));
    grid->addWidget(CheckId, 0, 0);
    grid->addWidget(TextIdStart, 0, 1);
    grid->addWidget(new QLabel(LangQ(l, kIdStep), varBox), 0, 2);
    grid->addWidget(TextIdStep, 0, 3);
    CheckMsg = new QCheckBox(LangQ(l, kMsgLine), varBox);
    named(CheckMsg, "CheckMsg");
    SpinMsgLine = new QSpinBox(varBox);
    named(SpinMsgLine, "SpinMsgLine");
    // Line number 1 to 4 for the message line.
    SpinMsgLine->setRange(1, 4);
    TextMsg = new QLineEdit(QStringLiteral("UNIT {nn}"), varBox);
    named(TextMsg, "TextMsg");
    TextMsg->setMaxLength(32);
    grid->addWidget(CheckMsg, 1, 0);
    grid->addWidget(SpinMsgLine, 1, 1);
    grid->addWidget(TextMsg, 1, 2, 1, 2);
    auto* hint = new QLabel(LangQ(l, kMsgHint), varBox);
    hint->setWordWrap(true);
    grid->addWidget(hint, 2, 0, 1, 4);
    grid->addWidget(new QLabel(LangQ(l, kPassword), varBox), 3, 0);
    // Prefilled from the link's password. An empty field keeps the default password in the options
    // (see CommandStart_Click).
    TextPassword = new QLineEdit(ToQ(ctx_.Link.Password), varBox);
    named(TextPassword, "TextPassword");
    TextPassword->setMaxLength(4);
    TextPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(TextPassword, 3, 1);
    CheckBand = new QCheckBox(LangQ(l, kBandAnyway), varBox);
    named(CheckBand, "CheckBand");
    grid->addWidget(CheckBand, 4, 0, 1, 4);
    CheckStation = new QCheckBox(LangQ(l, kStation), varBox);
    named(CheckStation, "CheckStation");
    grid->addWidget(CheckStation, 5, 0, 1, 4);
    CheckVerify = new QCheckBox(LangQ(l, kVerifyAfterWrite), varBox);
    named(CheckVerify, "CheckVerify");
    grid->addWidget(CheckVerify, 6, 0, 1, 4);

    auto* top = new QHBoxLayout;
    top->addWidget(portsBox);
    top->addWidget(varBox, 1);

    GridRadios = new QTableWidget(0, 4, this);
    named(GridRadios, "GridRadios");
    QStringList radioHeads;
    for (int i = 0; i < 4; ++i) radioHeads << LangQ(l, kColRadio + i);
    GridRadios->setHorizontalHeaderLabels(radioHeads);
    GridRadios->horizontalHeader()->setStretchLastSection(true);
    GridRadios->verticalHeader()->hide();
    GridRadios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column 2 holds the progress bar, given a fixed width.
    GridRadios->setColumnWidth(2, 160);

    // The ten columns match the ten cells RadioFinished writes for each record.
    GridResults = new QTableWidget(0, 10, this);
    named(GridResults, "GridResults");
    QStringList resultHeads;
    for (int i = 0; i < 10; ++i) resultHeads << LangQ(l, kResultCols + i);
    GridResults->setHorizontalHeaderLabels(resultHeads);
    GridResults->horizontalHeader()->setStretchLastSection(true);
    GridResults->verticalHeader()->hide();
    GridResults->setEditTriggers(QAbstractItemView::NoEditTriggers);

    CommandStart = new QPushButton(LangQ(l, kStart), this);
    named(CommandStart, "CommandStart");
    CommandStart->setDefault(true);
    CommandStop = new QPushButton(LangQ(l, kStop), this);
    named(CommandStop, "CommandStop");
    CommandSave = new QPushButton(LangQ(l, kSaveReport), this);
    named(CommandSave, "CommandSave");
    CommandClose = new QPushButton(this);
    named(CommandClose, "CommandClose");
    CommandHelp = new QPushButton(this);
    named(CommandHelp, "CommandHelp");
    SetCloseHelpCaptions(this, l);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CommandStart);
    buttons->addWidget(CommandStop);
    buttons->addWidget(CommandSave);
    buttons->addStretch(1);
    buttons->addWidget(CommandClose);
    buttons->addWidget(CommandHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridRadios, 1);
    layout->addWidget(GridResults, 1);
    layout->addLayout(buttons);
    resize(820, 600);

    connect(CommandStart, &QPushButton::clicked, this, &FrmFleetWrite::CommandStart_Click);
    connect(CommandStop, &QPushButton::clicked, this, &FrmFleetWrite::CommandStop_Click);
    connect(CommandSave, &QPushButton::clicked, this, &FrmFleetWrite::CommandSave_Click);
    // close(), not accept(), so the click goes through closeEvent and a running fleet is stopped
    // rather than left behind.
    connect(CommandClose, &QPushButton::clicked, this, &QDialog::close);
    connect(CommandHelp, &QPushButton::clicked, this, [this] {
        if (showHelp_) showHelp_(kHelpContext);
    });
    FillPorts();
    UpdateButtons();
}

FrmFleetWrite::~FrmFleetWrite() = default;

// Lists a port if it is present or has a device name. The port number is stored under Qt::UserRole
// and the device name (possibly empty) under UserRole + 1; CommandStart_Click reads both back.
void FrmFleetWrite::FillPorts()
{
    const QString prefix = LangQ(ctx_.Lang, kPortPrefix);
    const auto present = port_.ListSerialPorts();
    const auto devices = port_.DeviceNames(kPortCount);
    for (int n = 1; n <= kPortCount; ++n) {
        const auto device = devices.find(n);
        const bool listed = std::find(present.begin(), present.end(), n) != present.end();
        if (!listed && device == devices.end()) continue;
        QString text = prefix + QString::number(n);
        if (device != devices.end()) text += QStringLiteral("  (%1)").arg(ToQ(device->second));
        auto* item = new QListWidgetItem(text, ListPorts);
        item->setData(Qt::UserRole, n);
        item->setData(Qt::UserRole + 1, device != devices.end() ? ToQ(device->second) : QString());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Start is enabled only when no run is active. Stop is enabled only during a run that is not
// already stopping. Save is enabled only after a run that produced records. Every input is locked
// during a run so the options cannot drift from what the writer got.
void FrmFleetWrite::UpdateButtons()
{
    const bool running = writer_ && writer_->Running();
    CommandStart->setEnabled(!running);
    CommandStop->setEnabled(running && !writer_->Stopping());
    CommandSave->setEnabled(!running && writer_ && !writer_->Records().empty());
    for (QWidget* w : std::initializer_list<QWidget*>{ListPorts, CheckId, TextIdStart, TextIdStep, CheckMsg, SpinMsgLine,
                                                      TextMsg, TextPassword, CheckBand, CheckStation, CheckVerify})
        w->setEnabled(!running);
}

// numbers and names_ are filled in the same order, so slot i of the writer is the i-th checked
// port. A port without a device name is named by its number, e.g. "3".
void FrmFleetWrite::CommandStart_Click()
{
    if (writer_ && writer_->Running()) return;
    std::vector<int> numbers;
    names_.clear();
    for (int i = 0; i < ListPorts->count(); ++i) {
        const QListWidgetItem* item = ListPorts->item(i);
        if (item->checkState() != Qt::Checked) continue;
        numbers.push_back(item->data(Qt::UserRole).toInt());
        const QString device = item->data(Qt::UserRole + 1).toString();
        names_.push_back(device.isEmpty() ? std::to_string(numbers.back()) : FromQ(device));
    }
    if (numbers.empty()) {
        kv::ShowMessage(ctx_.Services(), kNoPort, kv::PromptButtons::Ok, kv::PromptIcon::Warning);
        return;
    }
    kv::FleetOptions options;
    std::string error;
    if (CheckId->isChecked()) {
        // An empty step counts as 1: start "5" with an empty step is parsed as "5,1".
        const QString step = TextIdStep->text().isEmpty() ? QStringLiteral("1") : TextIdStep->text();
        options.Variation.Id = kv::ParseFleetId(FromQ(TextIdStart->text() + "," + step), error);
    }
    // The message is parsed only when the ID gave no error, and one message covers a failure in
    // either.
    if (CheckMsg->isChecked() && error.empty())
        options.Variation.Message =
            kv::ParseFleetMessageLine(std::to_string(SpinMsgLine->value()) + ":" + FromQ(TextMsg->text()), error);
    if (!error.empty()) {
        kv::ShowMessage(ctx_.Services(), kBadVariation, kv::PromptButtons::Ok, kv::PromptIcon::Warning);
        return;
    }
    if (!TextPassword->text().isEmpty()) options.Password = FromQ(TextPassword->text());
    options.AcceptBandDiffers = CheckBand->isChecked();
    options.Station = CheckStation->isChecked();
    options.Verify = CheckVerify->isChecked();

    // The old writer goes before platform_ is replaced, because the writer holds a reference to
    // the platform. Both tables and both row maps are cleared so the new run's slots start with
    // fresh rows.
    writer_.reset();
    GridRadios->setRowCount(0);
    GridResults->setRowCount(0);
    rows_.clear();
    waitingRows_.clear();
    platform_ = std::make_unique<Platform>(makePort_, numbers);
    // This window is the listener, so callbacks can arrive as soon as Start runs.
    writer_ = std::make_unique<kv::FleetWriter>(ctx_, names_, options, *platform_, *this);
    writer_->Start();
    UpdateButtons();
}

void FrmFleetWrite::CommandStop_Click()
{
    if (!writer_ || !writer_->Running()) return;
    // Cables still waiting get no radio after a stop, so their rows say "stopping" at once.
    for (const auto& [slot, row] : waitingRows_) SetStatus(row, LangQ(ctx_.Lang, kStopping));
    writer_->Stop();
    UpdateButtons();
}

// Writes a CSV file: the header, then one line per record in the writer's order, replacing any
// existing file. A write failure shows the file error message.
void FrmFleetWrite::CommandSave_Click()
{
    if (!writer_ || writer_->Records().empty()) return;
    kv::FileDialogRequest request;
    request.save = true;
    request.title = LangText(ctx_.Lang, kSaveReport);
    request.filter = LangText(ctx_.Lang, kReportFilter) + "|*.csv";
    request.initialPath = "fleet.csv";
    const auto path = ctx_.Prompt->AskFile(request);
    if (!path) return;
    std::string text = kv::FleetCsvHeader() + "\n";
    for (const auto& r : writer_->Records()) text += kv::FleetCsvLine(r) + "\n";
    if (!ctx_.Files->WriteReplacing(*path, kv::Bytes(text.begin(), text.end())))
        kv::ShowMessage(ctx_.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
}

// Rows are keyed by (slot, radio number). A known key returns its row. Otherwise a row the slot is
// waiting in is taken over and leaves waitingRows_. Otherwise a new row is appended, with a
// progress bar in column 2 and the cable's name from names_[slot] in column 1.
int FrmFleetWrite::RadioRow(std::size_t slot, int number)
{
    const auto key = std::make_pair(slot, number);
    if (const auto it = rows_.find(key); it != rows_.end()) return it->second;
    int row = -1;
    if (const auto w = waitingRows_.find(slot); w != waitingRows_.end()) {
        row = w->second;  // the waiting row of the cable becomes the radio's row
        waitingRows_.erase(w);
    } else {
        row = GridRadios->rowCount();
        GridRadios->insertRow(row);
        auto* bar = new QProgressBar(GridRadios);
        bar->setRange(0, 100);
        bar->setValue(0);
        GridRadios->setCellWidget(row, 2, bar);
        GridRadios->setItem(row, 1, new QTableWidgetItem(ToQ(names_[slot])));
    }
    // Column 0 is rewritten even for a reused row, showing the radio number. A number of zero or
    // below leaves it empty.
    GridRadios->setItem(row, 0, new QTableWidgetItem(number > 0 ? QString::number(number) : QString()));
    rows_[key] = row;
    return row;
}

void FrmFleetWrite::SetStatus(int row, const QString& text)
{
    GridRadios->setItem(row, 3, new QTableWidgetItem(text));
}

// Waiting creates the slot's row under a key of its own, slot 0 under -1 and slot 2 under -3. It
// then erases that key so only waitingRows_ holds the row, and the next radio on that cable takes
// the row over in RadioRow. A second Waiting for a slot already waiting is ignored. States other
// than Waiting and Writing only refresh the buttons.
void FrmFleetWrite::SlotChanged(std::size_t slot, kv::FleetSlotState state, int number)
{
    const kv::Language& l = ctx_.Lang;
    if (state == kv::FleetSlotState::Waiting) {
        if (waitingRows_.count(slot)) return;
        const int row = RadioRow(slot, -static_cast<int>(slot) - 1);  // a row of its own until a radio comes
        rows_.erase(std::make_pair(slot, -static_cast<int>(slot) - 1));
        waitingRows_[slot] = row;
        SetStatus(row, LangQ(l, kWaiting));
        if (auto* bar = qobject_cast<QProgressBar*>(GridRadios->cellWidget(row, 2))) bar->setValue(0);
    } else if (state == kv::FleetSlotState::Writing) {
        SetStatus(RadioRow(slot, number), LangQ(l, kWriting));
    }
    UpdateButtons();
}

void FrmFleetWrite::Progress(std::size_t slot, int number, int percent)
{
    // The first progress report for a radio may create its row through RadioRow.
    if (auto* bar = qobject_cast<QProgressBar*>(GridRadios->cellWidget(RadioRow(slot, number), 2))) bar->setValue(percent);
}

void FrmFleetWrite::RadioFinished(std::size_t slot, const kv::FleetRecord& r)
{
    const kv::Language& l = ctx_.Lang;
    // Anything but Failed counts as success, including Verified.
    const bool ok = r.Outcome != kv::FleetOutcome::Failed;
    const int row = RadioRow(slot, r.Number);
    const QString result = r.Outcome == kv::FleetOutcome::Verified ? LangQ(l, kVerified)
                         : ok ? LangQ(l, kWritten) : LangQ(l, kFailed) + QStringLiteral(": ") + ToQ(r.Reason);
    QString status = result;
    // In station mode the status asks for the radio to be unplugged, but not while the run is
    // stopping, since no next radio follows.
    if (writer_ && CheckStation->isChecked() && !writer_->Stopping()) status += QStringLiteral(" - ") + LangQ(l, kUnplug);
    SetStatus(row, status);
    // Only a success fills the bar. A failure leaves it where it stopped.
    if (auto* bar = qobject_cast<QProgressBar*>(GridRadios->cellWidget(row, 2)); bar && ok) bar->setValue(100);

    const int out = GridResults->rowCount();
    GridResults->insertRow(out);
    char seconds[32];
    // Seconds with one decimal, e.g. 12.34 becomes "12.3".
    std::snprintf(seconds, sizeof seconds, "%.1f", r.Seconds);
    const QString cells[] = {QString::number(r.Number), ToQ(r.Port), ToQ(r.Model), ToQ(r.Band), ToQ(r.Firmware),
                             ToQ(r.Serial), ToQ(r.Variant.IdCode), ToQ(r.Variant.MessageLine),
                             result, QString::fromLatin1(seconds)};
    for (int c = 0; c < 10; ++c) GridResults->setItem(out, c, new QTableWidgetItem(cells[c]));
    GridResults->scrollToBottom();
}

void FrmFleetWrite::Finished()
{
    // Cables still waiting at the end lose their status text, leaving the row blank.
    for (const auto& [slot, row] : waitingRows_) SetStatus(row, QString());
    // The writer may still be inside its last call: buttons follow once it returned.
    QMetaObject::invokeMethod(this, [this] { UpdateButtons(); }, Qt::QueuedConnection);
}

void FrmFleetWrite::closeEvent(QCloseEvent* event)
{
    // Radios being written are finished first; the window closes after them.
    if (writer_ && writer_->Running()) {
        // Closing during a run only asks the writer to stop, and this close is refused.
        CommandStop_Click();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmFleetWrite::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        if (showHelp_) showHelp_(kHelpContext);
        return;
    }
    // Escape during a run stops the writer instead of falling through to QDialog, which would
    // reject the dialog.
    if (event->key() == Qt::Key_Escape && writer_ && writer_->Running()) {
        CommandStop_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::ui
