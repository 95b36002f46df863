#pragma once
// Helpers of the widget tests: finding a child by its objectName, showing a
// window active, and clicking a button by name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QWidget>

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
    QTest::mouseClick(Child<QAbstractButton>(parent, QString::fromLatin1(name)), Qt::LeftButton);
}

}  // namespace kvtest
