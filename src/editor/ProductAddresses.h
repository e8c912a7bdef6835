#pragma once

/** The maker's web addresses that the editor's dialogs open in the browser. */
namespace ProductAddresses
{
constexpr const char* manual = "https://docs.quillon.example/kx-orvel-manual/";
constexpr const char* productPage = "https://quillon.example/kx-orvel/";
constexpr const char* bugReport = "https://quillon.example/fill-a-bug-report/";
constexpr const char* socialPage = "https://www.facebook.com/quillon.example";
} // namespace ProductAddresses
