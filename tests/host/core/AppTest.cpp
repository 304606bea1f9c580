#include <gtest/gtest.h>

#include "host/core/App.h"

namespace {

class IGreeter : public host::IInterface {
 public:
  static constexpr host::TGUID IID = host::TGUID::FromLiteral("{9F0B3C1E-2A4D-4E5F-8A6B-7C8D9E0F1A2B}");
  virtual std::string Greet() const = 0;
};

class TGreeter : public IGreeter {
 public:
  std::string Greet() const override { return "hello"; }
};

TEST(AppSystem, SettingsParametersAndMessages) {
  host::TAppSystem app;
  EXPECT_EQ(app.NestDocExt(), ".nest");
  app.SetNestDocExt(".nsds");
  EXPECT_EQ(app.GetSetting("NestDocExt"), ".nsds");
  EXPECT_EQ(app.GetSetting("NoSuchSetting"), "");

  app.SetParam("LoadDocMsg", "old");
  app.SetParam("Other", "1");
  app.SetParam("LoadDocMsg", "new");
  const auto params = app.Params();
  ASSERT_EQ(params.size(), 2u);
  EXPECT_EQ(params[0], (std::pair<std::string, std::string>{"LoadDocMsg", "new"}));
  EXPECT_EQ(app.GetParam("Other"), "1");

  app.ShowMsg("first", host::TMsgKind::Information);
  app.ShowMsg("second", host::TMsgKind::Error);
  const auto messages = app.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].Text, "second");
  EXPECT_EQ(messages[1].Kind, host::TMsgKind::Error);
  app.ClearMessages();
  EXPECT_TRUE(app.Messages().empty());
}

TEST(AppSystem, SupportsFindsOfferedServicesByInterfaceId) {
  host::TAppSystem app;
  EXPECT_EQ(app.Supports<IGreeter>(), nullptr);
  std::shared_ptr<host::IInterface> raw;
  EXPECT_FALSE(app.Supports(IGreeter::IID, raw));

  app.OfferService(IGreeter::IID, std::make_shared<TGreeter>());
  auto greeter = app.Supports<IGreeter>();
  ASSERT_NE(greeter, nullptr);
  EXPECT_EQ(greeter->Greet(), "hello");
  EXPECT_TRUE(app.Supports(IGreeter::IID, raw));

  app.OfferService(IGreeter::IID, nullptr);
  EXPECT_EQ(app.Supports<IGreeter>(), nullptr);
}

TEST(AppSystem, LocaleStrFallsBackToTheDefault) {
  host::TAppSystem app;
  EXPECT_EQ(app.LocaleStr("SCertSignFail", "default text"), "default text");
  app.SetLocaleStr("SCertSignFail", "Signing with the certificate failed!");
  EXPECT_EQ(app.LocaleStr("SCertSignFail", "default text"), "Signing with the certificate failed!");
}

}  // namespace
