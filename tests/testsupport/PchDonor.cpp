// The one source of the targets that make the tests' precompiled headers
// (tests/CMakeLists.txt); it holds nothing of its own.
namespace {
[[maybe_unused]] constexpr int pchDonor = 0;
} // namespace
