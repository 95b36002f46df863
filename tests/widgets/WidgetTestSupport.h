#pragma once
// Helpers of the widget tests: finding a child by its objectName, showing a
// window active, clicking a button by name, and acting on a modal dialog
// from inside its event loop.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kvtest {

// The child named name; a failed check when there is none.
template <class T>
T* Child(QObject& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

inline void ShowActive(QWidget& w)
{
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

inline void ClickButton(QWidget& parent, const char* name)
{
    auto* button = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Acts once on the modal dialog of that name as soon as it shows and ready()
// holds; seen counts the times it did.
class WhenModal {
public:
    WhenModal(const QString& name, std::function<void(QDialog&)> act, std::function<bool()> ready = {})
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, name, act = std::move(act), ready = std::move(ready)] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != name || (ready && !ready())) return;
            timer_.stop();
            ++seen;
            act(*dialog);
        });
        timer_.start();
    }
    int seen = 0;

private:
    QTimer timer_;
};

}  // namespace kvtest
