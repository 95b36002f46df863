/*
 * Edits the document's factory test-data bytes as decimal boxes and leaves the document untouched
 * until OK. The constructor copies the document's bytes into local_ and shows them. Every text
 * change runs through CorrectedText, and the event filter keeps non-digit keys out. Load fills
 * local_ from a .ted file and shows it again; Save and OK first pull the boxes into local_ through
 * TakeBoxes. Only OK writes local_ back into the document, and Cancel rejects without changing it.
 */
#include "ui/editors/FrmTestData.h"

#include <QEvent>
#include <QFocusEvent>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <tuple>

#include "document/DataFile.h"
#include "factory/TestData.h"
#include "ui/shell/DialogParts.h"
#include "ui/shell/UiText.h"

namespace kv::ui {

namespace {

constexpr int kBoxesPerRow = 8;
constexpr int kMaxDigits = 3;
constexpr int kMaxByte = 255;

bool IsChinese(const kv::Language& language) { return language.Number == kv::kChinese; }

QString TedFilter(const kv::Language& language)
{
    return (IsChinese(language) ? QStringLiteral("测试数据文件") : QStringLiteral("Test Data File")) +
           QStringLiteral(" (*.ted)|*.ted");
}

}  // namespace

FrmTestData::FrmTestData(kv::AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FrmTestData"));
    setModal(true);
    const bool chinese = IsChinese(ctx_.Lang);
    setWindowTitle(chinese ? QStringLiteral("测试数据") : QStringLiteral("Test Data"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(TwipsToPixels(this, 90));
    const int boxWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000")) + TwipsToPixels(this, 180);
    for (std::size_t i = 0; i < Text1.size(); ++i) {
        // Each group of eight bytes takes two grid rows, numbers above boxes: byte 10 gets row
        // 10/8*2 = 2 and column 2, so its label sits in row 2 and its box in row 3.
        const int row = static_cast<int>(i) / kBoxesPerRow * 2;
        const int column = static_cast<int>(i) % kBoxesPerRow;
        // The byte's position in the radio's test-data block.
        auto* number = new QLabel(QString::number(i), this);
        number->setAlignment(Qt::AlignCenter);
        auto* box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(i));
        box->setMaxLength(kMaxDigits);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(boxWidth);
        box->installEventFilter(this);
        number->setBuddy(box);
        grid->addWidget(number, row, column);
        grid->addWidget(box, row + 1, column);
        Text1[i] = box;
        // Correct runs on every change, whether typed or set by ShowLocalCopy, so no box keeps
        // text that CorrectedText would change.
        connect(box, &QLineEdit::textChanged, this, [this, box] { Correct(box); });
    }

    CommandLoad = new QPushButton(chinese ? QStringLiteral("加载(&L)") : QStringLiteral("&Load"), this);
    CommandLoad->setObjectName(QStringLiteral("CommandLoad"));
    CommandLoad->setAutoDefault(false);
    CommandSave = new QPushButton(chinese ? QStringLiteral("保存(&S)") : QStringLiteral("&Save"), this);
    CommandSave->setObjectName(QStringLiteral("CommandSave"));
    CommandSave->setAutoDefault(false);
    std::tie(CommandOK, CommandCancel) = MakeOkCancelButtons(this, ctx_.Lang);
    // Load and Save at the left of the button row, apart from OK and Cancel.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CommandLoad);
    buttons->addWidget(CommandSave);
    buttons->addStretch(1);
    buttons->addWidget(CommandOK);
    buttons->addWidget(CommandCancel);
    auto* body = new QVBoxLayout(this);
    body->addLayout(grid);
    body->addSpacing(TwipsToPixels(this, 180));
    body->addLayout(buttons);
    body->setSizeConstraint(QLayout::SetFixedSize);

    connect(CommandLoad, &QPushButton::clicked, this, &FrmTestData::CommandLoad_Click);
    connect(CommandSave, &QPushButton::clicked, this, &FrmTestData::CommandSave_Click);
    connect(CommandOK, &QPushButton::clicked, this, &FrmTestData::CommandOK_Click);

    // local_ is a working copy: Load and the boxes change it, and the document sees it only in
    // CommandOK_Click.
    local_ = ctx_.Doc.Factory.TestData;
    ShowLocalCopy();
}

QString FrmTestData::CorrectedText(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype digitsFrom = 0;
    bool negative = false;
    if (!t.isEmpty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        digitsFrom = 1;
    }
    // Empty text or a lone sign gives "0".
    if (digitsFrom >= t.size()) return QStringLiteral("0");
    int value = 0;
    for (qsizetype i = digitsFrom; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return QStringLiteral("0");
        // Capping at 256 keeps the running value from overflowing on long digit strings and still
        // marks it as too large: "9999" stops at 256 and becomes "255" below.
        value = std::min(value * 10 + (t[i].unicode() - '0'), kMaxByte + 1);
    }
    // The sign is checked only after the digits, so "-12" and "-x" both end as "0"; "+007" gives 7
    // and comes back as "7".
    if (negative) return QStringLiteral("0");
    return QString::number(std::min(value, kMaxByte));
}

void FrmTestData::Correct(QLineEdit* box)
{
    const QString corrected = CorrectedText(box->text());
    // setText fires textChanged again; the second call finds the text already corrected and stops
    // here.
    if (corrected != box->text()) box->setText(corrected);
}

void FrmTestData::ShowLocalCopy()
{
    for (std::size_t i = 0; i < Text1.size(); ++i) Text1[i]->setText(QString::number(local_[i]));
}

void FrmTestData::TakeBoxes()
{
    // Every box holds a corrected number 0..255 at any time.
    for (std::size_t i = 0; i < Text1.size(); ++i)
        local_[i] = static_cast<std::uint8_t>(CorrectedText(Text1[i]->text()).toInt());
}

kv::FileDialogRequest FrmTestData::TedRequest(bool save) const
{
    kv::FileDialogRequest request;
    request.save = save;
    request.filter = FromQ(TedFilter(ctx_.Lang));
    // The document's own companion file, never the data file itself: saving
    // there would replace the document with sixteen bytes.
    const kv::DocumentState& doc = ctx_.Doc;
    if (!doc.Untitled) {
        // A titled document proposes its companion path. An untitled one proposes only its folder,
        // with a trailing slash so the box opens inside it; the root "/" is left as it is, not
        // doubled.
        request.initialPath = kv::CompanionPath(doc.FileName);
    } else if (const std::string folder = kv::ParentFolder(doc.FileName); !folder.empty()) {
        request.initialPath = folder == "/" ? folder : folder + "/";
    }
    return request;
}

void FrmTestData::CommandLoad_Click()
{
    const auto chosen = ctx_.Prompt->AskFile(TedRequest(false));
    if (!chosen) return;
    // A file that is missing or cannot be read leaves the boxes as they are.
    const auto bytes = ctx_.Files->Read(*chosen, kv::kTestDataSize);
    if (!bytes) return;
    // A shorter file replaces only the leading bytes. The rest keep local_'s values, which are the
    // ones last taken from the document or by Save, not edits that are still only in the boxes.
    std::copy_n(bytes->begin(), std::min(bytes->size(), local_.size()), local_.begin());
    ShowLocalCopy();
}

void FrmTestData::CommandSave_Click()
{
    // Taken before the file box opens, so the file gets exactly what the boxes show.
    TakeBoxes();
    const auto chosen = ctx_.Prompt->AskFile(TedRequest(true));
    if (!chosen) return;
    // The box does not add the filter's extension on every platform.
    QString path = ToQ(*chosen);
    if (!path.endsWith(QStringLiteral(".ted"), Qt::CaseInsensitive)) path += QStringLiteral(".ted");
    // A failed write shows the file-error message and the dialog stays open.
    if (!ctx_.Files->WriteReplacing(FromQ(path), kv::Bytes(local_.begin(), local_.end())))
        kv::ShowMessage(ctx_.Services(), kv::kMsgFileError, kv::PromptButtons::Ok, kv::PromptIcon::Error);
}

void FrmTestData::CommandOK_Click()
{
    TakeBoxes();
    ctx_.Doc.Factory.TestData = local_;
    accept();
}

bool FrmTestData::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    // Only the boxes are filtered; any other watched object goes straight to the base class.
    if (!box) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnterPress(key)) {
            // Enter walks on like Tab instead of pressing OK.
            focusNextChild();
            return true;
        }
        // Because the clipboard shortcuts are swallowed, a box changes only through keys that pass
        // the checks below.
        if (key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Copy) ||
            key->matches(QKeySequence::Paste))
            return true;
        const QString text = key->text();
        if (text.size() == 1) {
            const char16_t c = text.at(0).unicode();
            if (c == 24 || c == 22 || c == 3 || c > 127) return true;
            // Printable characters 32..126 that are not digits are dropped, as are characters
            // above 127 and the three codes just above; other control characters still reach the
            // box.
            if (c >= 32 && c <= 126 && (c < '0' || c > '9')) return true;
        }
    } else if (event->type() == QEvent::FocusIn) {
        // After the click that brought the focus has placed the cursor.
        if (!box->text().isEmpty()) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    // Everything not swallowed, FocusIn included, goes on to the box as usual.
    return QDialog::eventFilter(watched, event);
}

}  // namespace kv::ui
