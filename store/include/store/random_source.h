#pragma once
// Random numbers for paper generation, question numbers and generated
// passwords. One source is installed for the whole process; tests install a
// scripted one (store/fake_random_source.h).

#include <cstdint>
#include <random>

namespace store {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(uint64_t seed) = 0;
    // Uniform in the closed range [lo, hi]; the bounds may come in either order.
    virtual int Integer(int lo, int hi) = 0;

    // Seeds from the installed clock's tick count, as the programs do before
    // drawing.
    void SeedFromClock();
};

class SystemRandomSource : public RandomSource {
public:
    SystemRandomSource();
    void Seed(uint64_t seed) override;
    int Integer(int lo, int hi) override;

private:
    std::mt19937_64 engine_;
};

// The process's source: a SystemRandomSource unless one was installed. Not
// synchronised: the programs draw on their window thread.
RandomSource& CurrentRandomSource();

// Installs `source` for the whole process (nullptr: the system source again).
// The caller keeps it alive while installed.
void InstallRandomSource(RandomSource* source);

class ScopedRandomSource {
public:
    explicit ScopedRandomSource(RandomSource& source);
    ~ScopedRandomSource();
    ScopedRandomSource(const ScopedRandomSource&) = delete;
    ScopedRandomSource& operator=(const ScopedRandomSource&) = delete;

private:
    RandomSource* previous_;
};

}  // namespace store
