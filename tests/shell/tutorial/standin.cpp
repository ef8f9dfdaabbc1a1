// Stand-in tutorial program: writes "started" beside itself, then runs until a file "end"
// appears there, as a learner would close the real one (or its folder goes, or 30 s pass).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int, char** argv) {
  const std::filesystem::path dossier = std::filesystem::path(argv[0]).parent_path();
  std::ofstream(dossier / "started") << "1";
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(dossier / "end") && std::filesystem::exists(dossier / "started") &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return 0;
}
