// The core-classes library: the playfile model and the display database and
// settings. Its classes live in display/ and playfile/.
namespace lumi {
const char* coreLibraryName() { return "nyxLumicueClasses4"; }
}  // namespace lumi
