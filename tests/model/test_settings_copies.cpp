// Copies of the program saving their settings into one file at the same
// moment, each a process of its own (tests/driver/TwoCopiesDriver.cpp): every
// key each of them saved is in the file afterwards.
#include "copy_process.h"
#include "test_files_support.h"

#include "link/IniSettingsStore.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

using namespace filetest;

namespace {

TEST(SettingsCopies, ThreeCopiesSavingAtOnceKeepEveryKey)
{
    constexpr int kCopies = 3;
    constexpr int kKeys = 30;
    constexpr int kRounds = 4;
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString data = tmp.path() + QStringLiteral("/data");
    QDir().mkpath(data);
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // A fresh file each round, in a folder not made yet on even rounds.
        const QString conf = tmp.path() + QStringLiteral("/config%1/Quillomat.conf").arg(round);
        if (round % 2)
            writeFile(conf, "[Earlier]\nkept=yes\n");
        std::vector<std::unique_ptr<Copy>> copies;
        for (int c = 0; c < kCopies; ++c) {
            copies.push_back(std::make_unique<Copy>(data));
            ASSERT_ANSWERS(*copies.back());
            ASSERT_EQ(copies.back()->send(QStringLiteral("settings\t") + conf), QStringLiteral("= 1"));
        }
        // Every copy is told before any answer is waited for: they save at once.
        for (int c = 0; c < kCopies; ++c)
            copies[c]->write(QStringLiteral("setmany\tShared\tcopy%1key\t%2").arg(c).arg(kKeys));
        for (int c = 0; c < kCopies; ++c) {
            EXPECT_EQ(copies[c]->next(), QStringLiteral("= %1").arg(kKeys)) << "copy " << c;  // no message
            ASSERT_ANSWERS(*copies[c]);
        }
        copies.clear();

        QSettings written(conf, QSettings::IniFormat);
        written.beginGroup(QStringLiteral("Shared"));
        EXPECT_EQ(written.childKeys().size(), kCopies * kKeys);
        written.endGroup();
        IniSettingsStore reread(conf);
        for (int c = 0; c < kCopies; ++c)
            for (int k = 0; k < kKeys; ++k)
                EXPECT_EQ(reread.GetSetting(QStringLiteral("Shared"), QStringLiteral("copy%1key%2").arg(c).arg(k)),
                          QStringLiteral("v%1").arg(k))
                    << "copy " << c << " key " << k;
        if (round % 2) {
            EXPECT_EQ(written.value(QStringLiteral("Earlier/kept")).toString(), QStringLiteral("yes"));
        }
    }
}

}  // namespace
