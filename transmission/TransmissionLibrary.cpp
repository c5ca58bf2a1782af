// The transmission control library: protocol records, frames, links and the
// transaction engine.
namespace lumi {
const char* transmissionLibraryName() { return "nyxTransmissionControl4"; }
}  // namespace lumi
