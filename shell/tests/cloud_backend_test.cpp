#include "app/cloud_backend.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using rivo::app::CloudBackend;
using rivo::app::content_policy;
using rivo::app::KeptBackend;
using rivo::app::read_backend_entry;
using rivo::app::read_backend_memory;
using rivo::app::write_backend_memory;

struct Entry {
  const char *what;
  std::string address;
  std::string key;
  std::string origin; // empty: refused
};

void PrintTo(const Entry &c, std::ostream *out) { *out << c.what; }

const std::string k_key = "eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJl";

class ReadBackendEntry : public testing::TestWithParam<Entry> {};

TEST_P(ReadBackendEntry, TakesAProjectOriginOrSaysWhyNot) {
  const Entry &c = GetParam();
  const auto entry = read_backend_entry(c.address, c.key);
  if (c.origin.empty()) {
    ASSERT_TRUE(std::holds_alternative<std::string>(entry));
    EXPECT_FALSE(std::get<std::string>(entry).empty());
    return;
  }
  ASSERT_TRUE(std::holds_alternative<CloudBackend>(entry)) << std::get<std::string>(entry);
  EXPECT_EQ(std::get<CloudBackend>(entry).origin, c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ReadBackendEntry,
    testing::Values(
        Entry{"a hosted project", "https://abc.supabase.co", k_key, "https://abc.supabase.co"},
        Entry{"typed with a slash and spaces", "  https://abc.supabase.co/ ", k_key,
              "https://abc.supabase.co"},
        Entry{"capitals", "HTTPS://ABC.Supabase.CO", k_key, "https://abc.supabase.co"},
        Entry{"with a port", "https://db.club.example:8443", k_key, "https://db.club.example:8443"},
        Entry{"plain http on this computer", "http://127.0.0.1:54321", k_key,
              "http://127.0.0.1:54321"},
        Entry{"plain http on localhost", "http://localhost:54321", k_key, "http://localhost:54321"},
        Entry{"plain http on IPv6 loopback", "http://[::1]:54321", k_key, "http://[::1]:54321"},
        Entry{"a publishable key", "https://abc.supabase.co", "sb_publishable_Ab-12",
              "https://abc.supabase.co"},
        // Refusals: each would put the password in the clear, reach elsewhere, or break the policy.
        Entry{"plain http elsewhere", "http://abc.supabase.co", k_key, ""},
        Entry{"loopback-looking host", "http://127.0.0.1.evil.example", k_key, ""},
        Entry{"no scheme", "abc.supabase.co", k_key, ""},
        Entry{"another scheme", "ftp://abc.supabase.co", k_key, ""},
        Entry{"a path", "https://abc.supabase.co/rest/v1", k_key, ""},
        Entry{"a query", "https://abc.supabase.co?x=1", k_key, ""},
        Entry{"user info", "https://me@abc.supabase.co", k_key, ""},
        Entry{"a policy separator", "https://abc.supabase.co;script-src *", k_key, ""},
        Entry{"a space inside", "https://abc supabase.co", k_key, ""},
        Entry{"a quote", "https://abc.supabase.co'", k_key, ""},
        Entry{"port zero", "https://abc.supabase.co:0", k_key, ""},
        Entry{"port past the last", "https://abc.supabase.co:65536", k_key, ""},
        Entry{"port just inside", "https://abc.supabase.co:65535", k_key,
              "https://abc.supabase.co:65535"},
        Entry{"empty port", "https://abc.supabase.co:", k_key, ""},
        Entry{"empty address", "", k_key, ""},
        Entry{"empty key", "https://abc.supabase.co", "", ""},
        Entry{"a key with a quote", "https://abc.supabase.co", "abc\"; alert(1)", ""},
        Entry{"a key with a new line", "https://abc.supabase.co", "abc\ndef", ""},
        Entry{"a key too long", "https://abc.supabase.co", std::string(4097, 'a'), ""},
        Entry{"a key at the limit", "https://abc.supabase.co", std::string(4096, 'a'),
              "https://abc.supabase.co"}));

TEST(BackendMemory, ReadsBackWhatItWrites) {
  const KeptBackend kept = CloudBackend{"https://abc.supabase.co", k_key};
  const auto read = read_backend_memory(write_backend_memory(kept));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->origin, kept->origin);
  EXPECT_EQ(read->anon_key, kept->anon_key);
  EXPECT_FALSE(read_backend_memory(write_backend_memory(std::nullopt)).has_value());
}

struct Memory {
  const char *what;
  std::string text;
  bool project;
};

void PrintTo(const Memory &c, std::ostream *out) { *out << c.what; }

class ReadBackendMemory : public testing::TestWithParam<Memory> {};

TEST_P(ReadBackendMemory, IsAProjectOnlyWhenBothValuesHold) {
  EXPECT_EQ(read_backend_memory(GetParam().text).has_value(), GetParam().project);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadBackendMemory,
    testing::Values(
        Memory{"a kept project",
               "[backend]\nNEXT_PUBLIC_SUPABASE_URL=https://a.supabase.co\n"
               "NEXT_PUBLIC_SUPABASE_ANON_KEY=key\n",
               true},
        Memory{"local only",
               "[backend]\nNEXT_PUBLIC_SUPABASE_URL=\nNEXT_PUBLIC_SUPABASE_ANON_KEY=\n", false},
        Memory{"no key", "[backend]\nNEXT_PUBLIC_SUPABASE_URL=https://a.supabase.co\n", false},
        Memory{"another group",
               "[other]\nNEXT_PUBLIC_SUPABASE_URL=https://a.supabase.co\n"
               "NEXT_PUBLIC_SUPABASE_ANON_KEY=key\n",
               false},
        // A damaged file is local only, never a changed address.
        Memory{"an edited unsafe address",
               "[backend]\nNEXT_PUBLIC_SUPABASE_URL=http://elsewhere.example\n"
               "NEXT_PUBLIC_SUPABASE_ANON_KEY=key\n",
               false},
        Memory{"empty text", "", false}));

TEST(ContentPolicy, NamesTheBackendInUseAndNoOther) {
  const std::string local = content_policy(std::nullopt);
  EXPECT_NE(local.find("connect-src 'self';"), std::string::npos) << local;
  const std::string cloud = content_policy(CloudBackend{"https://abc.supabase.co", k_key});
  EXPECT_NE(cloud.find("connect-src 'self' https://abc.supabase.co;"), std::string::npos) << cloud;
  for (const auto &policy : {local, cloud}) {
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
    EXPECT_NE(policy.find("default-src 'self';"), std::string::npos);
    EXPECT_EQ(policy.find(k_key), std::string::npos) << "the key never goes into the policy";
  }
}

TEST(BackendScript, HandsThePageTheProjectOrNull) {
  const std::string script =
      rivo::app::backend_script(CloudBackend{"https://abc.supabase.co", "sb_publishable_x"});
  EXPECT_NE(script.find("url: \"https://abc.supabase.co\""), std::string::npos) << script;
  EXPECT_NE(script.find("anonKey: \"sb_publishable_x\""), std::string::npos) << script;
  EXPECT_NE(rivo::app::backend_script(std::nullopt).find("value: null"), std::string::npos);
}

} // namespace
