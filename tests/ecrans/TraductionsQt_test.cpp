// Qt's own dialogs in the module's language: the language of a module's locale identifier, and
// Qt's French translations loaded (then taken away again for a language Qt's English serves).
#include "ecrans/TraductionsQt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>

TEST(TraductionsQt, LangueDesIdentifiantsDeLocale) {
  struct Cas {
    uint32_t lcid;
    QLocale::Language langue;
  };
  for (const Cas& c : {Cas{1036, QLocale::French}, Cas{0x0C0C, QLocale::French}, Cas{1033, QLocale::English},
                       Cas{2057, QLocale::English}, Cas{1031, QLocale::German}, Cas{0x3F, QLocale::AnyLanguage},
                       Cas{0, QLocale::AnyLanguage}}) {
    SCOPED_TRACE(c.lcid);
    EXPECT_EQ(LangueDeLcid(c.lcid), c.langue);
  }
  // No module in the tests: the program's own language.
  EXPECT_EQ(LangueDuModule(), QLocale::French);
}

TEST(TraductionsQt, LesDialoguesDeQtParlentLaLangueDuModule) {
  const auto texte = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
  ASSERT_TRUE(InstallerTraductionsQt(QLocale::French)) << "Qt's French translations (qt6-translations-l10n)";
  EXPECT_NE(texte(), QStringLiteral("Look in:"));
  EXPECT_TRUE(texte().contains(QStringLiteral("dans"))) << texte().toStdString();
  {
    QFileDialog dialogue;
    dialogue.setOption(QFileDialog::DontUseNativeDialog, true);
    EXPECT_NE(dialogue.labelText(QFileDialog::Reject), QStringLiteral("Cancel"));
  }
  // Again: replaced, not stacked; English: Qt's own texts back.
  EXPECT_TRUE(InstallerTraductionsQt(QLocale::French));
  EXPECT_FALSE(InstallerTraductionsQt(QLocale::English));
  EXPECT_EQ(texte(), QStringLiteral("Look in:"));
}
