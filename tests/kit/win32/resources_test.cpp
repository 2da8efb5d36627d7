// The resources of the built exe, read back as the system reads them: the
// version record, icon group 1 and the manifest. The exe's path is the
// first argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Checks that a built exe carries exactly the resources it should, without running it. main turns
// its argument into a Windows path and stores it in a global before the tests start, because the
// fixture's set-up and the version test both read it. The icon and manifest tests fetch raw bytes
// through the fixture's module handle, while the version test goes by path through the version
// API. Expected values are written out in the tests, so an intended change to the exe's resources
// needs the matching change here.
constexpr WORD US_ENGLISH = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033

std::wstring exePath;

// The emulator hands over a Unix path: under Wine it lies on drive Z:.
std::wstring toWindowsPath(const char* path) {
  std::wstring converted;
  // For example, /tmp/ruvo.exe becomes Z:\tmp\ruvo.exe. A path without a leading slash gets no
  // drive and only has its slashes turned.
  if (path[0] == '/') converted = L"Z:";
  for (const char* unit = path; *unit; ++unit) converted += *unit == '/' ? L'\\' : wchar_t(*unit);
  return converted;
}

class ExeResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loading as a data file maps the exe without running its code or resolving its imports, which
    // is enough to read resources.
    module_ = LoadLibraryExW(exePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << "cannot load the exe as data";
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a fatal failure in SetUp, so the handle can still be
    // null here.
    if (module_) FreeLibrary(module_);
  }
  // The bytes of a resource in U.S. English, empty when there is none.
  std::string resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceExW(module_, type, name, US_ENGLISH);
    if (!found) return {};
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(module_, found)));
    // The locked pointer is valid only while the module stays loaded, so the bytes are copied.
    // Their length comes from the resource, since binary data may contain zeros.
    return std::string(bytes, SizeofResource(module_, found));
  }
  HMODULE module_ = nullptr;
};

TEST_F(ExeResources, VersionRecordHoldsTheStringsInOrder) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exePath.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(exePath.c_str(), 0, size, record.data()));

  // VerQueryValueW hands back pointers into the record, so the vector must outlive each of them.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS | fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS | fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileOS, 0x00010004u);  // VOS_DOS_WINDOWS32
  EXPECT_EQ(fixed->dwFileType, 0u);
  EXPECT_EQ(fixed->dwFileFlags, 0u);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  // The length is in bytes: 4 is one pair of WORDs, a language and a code page, so exactly one
  // translation is listed.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Brantiver Inc."},
      {L"ProductName", L"Ruvo - A Notepad"},
      {L"ProductVersion", RUVO_VERSION},  // the project's version
      {L"FileVersion", RUVO_VERSION},
      {L"FileDescription", L"Ruvo - A simple text editor notepad. That can make any edit."},
      {L"InternalName", L"Ruvo - A Notepad"},
      {L"OriginalFilename", L"Ruvo - A Notepad"},
  };
  // The size is in bytes and the record's text is UTF-16, hence half as many units.
  const std::wstring raw(reinterpret_cast<const wchar_t*>(record.data()), size / 2);
  // Zero works as a start because the record opens with header fields, so no key can lie at offset
  // 0.
  std::size_t previous = 0;
  for (const auto& [key, value] : strings) {
    // The table's name is the translation pair in hex: 0x0409 for the language, then 0x04B0, which
    // is 1200.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t* found = nullptr;
    ASSERT_TRUE(
        VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&found), &length))
        << "missing " << std::string(key, key + wcslen(key));
    EXPECT_STREQ(found, value);
    // The table's order is the order of the keys in the record.
    const std::size_t at = raw.find(key);
    EXPECT_GT(at, previous) << std::string(key, key + wcslen(key)) << " out of order";
    previous = at;
  }
}

TEST_F(ExeResources, IconGroupHoldsThirteenImagesInOrder) {
#pragma pack(push, 2)
  // Packed to 2 bytes, as the group is stored: the header takes 6 bytes and an entry 14. Default
  // alignment would pad the entry to 16 and misread every entry after the first.
  struct GroupHeader {
    WORD reserved, type, count;
  };
  struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
  };
#pragma pack(pop)
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(1));
  ASSERT_GE(group.size(), sizeof(GroupHeader));
  const auto* header = reinterpret_cast<const GroupHeader*>(group.data());
  EXPECT_EQ(header->type, 1);
  ASSERT_EQ(header->count, 13);
  ASSERT_EQ(group.size(), sizeof(GroupHeader) + 13 * sizeof(GroupEntry));
  struct Image {
    int size, bits;
    bool png;
  };
  // Ordered by colour depth, 4, 8, then 32 bits, and within each depth from the largest size to
  // the smallest.
  const Image expected[13] = {{32, 4, false},  {16, 4, false},  {48, 8, false},  {32, 8, false},
                              {16, 8, false},  {256, 32, true}, {64, 32, false}, {48, 32, false},
                              {40, 32, false}, {32, 32, false}, {24, 32, false}, {20, 32, false},
                              {16, 32, false}};
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
  for (int i = 0; i < 13; ++i) {
    const GroupEntry& entry = entries[i];
    const Image& image = expected[i];
    SCOPED_TRACE("image " + std::to_string(i + 1));
    // The field is one byte, so 256 does not fit and is stored as 0.
    EXPECT_EQ(entry.width, image.size == 256 ? 0 : image.size);
    EXPECT_EQ(entry.height, image.size == 256 ? 0 : image.size);
    // A 4-bit image has 16 colours; 0 stands for 256 or more, which a byte cannot hold.
    EXPECT_EQ(entry.colours, image.bits == 4 ? 16 : 0);
    EXPECT_EQ(entry.bitCount, image.bits);
    EXPECT_EQ(entry.id, i + 1);
    // The group holds only the directory; the pixels are in a separate icon resource that the
    // entry names by id.
    const std::string bytes = resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    ASSERT_EQ(bytes.size(), entry.bytes);
    if (image.png) {
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    } else {
      const auto* bitmap = reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data());
      EXPECT_EQ(bitmap->biSize, sizeof(BITMAPINFOHEADER));
      EXPECT_EQ(bitmap->biWidth, image.size);
      // An icon's bitmap header counts the colour rows and the mask rows together, so a 48-pixel
      // image says 96.
      EXPECT_EQ(bitmap->biHeight, 2 * image.size) << "image and mask";
      EXPECT_EQ(bitmap->biBitCount, image.bits);
    }
  }
}

// Called once for each resource name; the last parameter carries the address of the caller's int,
// and returning TRUE keeps the enumeration going.
BOOL CALLBACK countName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

TEST_F(ExeResources, ManifestAsksForCommonControlsSixAndNothingElse) {
  const std::string manifest = resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
      "  <assemblyIdentity version=\"1.0.0.0\" processorArchitecture=\"X86\" "
      "name=\"CompanyName.ProductName.YourApp\" type=\"win32\"/>\n"
      "  <description></description>\n"
      "  <dependency>\n"
      "    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
      "version=\"6.0.0.0\" processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" "
      "language=\"*\"/>\n"
      "    </dependentAssembly>\n"
      "  </dependency>\n"
      "</assembly>\n";
  // Compared byte for byte, so line ends, indentation and the final newline count too.
  EXPECT_EQ(manifest, expected);
  // One manifest only: no toolchain default beside it.
  int manifests = 0;
  EnumResourceNamesW(module_, RT_MANIFEST, countName, reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already removed its own flags from argv, so what remains at index 1 is the
  // path.
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PATH-OF-RUVO-EXE\n", argv[0]);
    // Differs from the 1 that RUN_ALL_TESTS returns when a test fails.
    return 2;
  }
  exePath = toWindowsPath(argv[1]);
  return RUN_ALL_TESTS();
}
