#include "desk/viewer/ZEVTableParAdresse.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using tallomer::ZEVTableParAdresse;

struct Cle {
    long pad[3];
};

// Every key held answers its value and every other answers none, whatever order of puts and
// takes came before: a take that leaves a hole in a run of colliding keys must not cut the keys
// after it off from their probes, and growing must carry every key over.
TEST(TableParAdresse, AgreesWithAMapThroughPutsTakesAndGrowth)
{
    std::vector<Cle> cles(3000);
    std::vector<int> valeurs(cles.size());
    ZEVTableParAdresse<Cle, int> table;
    std::map<const Cle*, int*> attendu;
    std::mt19937 alea(89);
    auto verifier = [&] {
        ASSERT_EQ(table.size(), attendu.size());
        for (std::size_t i = 0; i < cles.size(); ++i) {
            auto it = attendu.find(&cles[i]);
            ASSERT_EQ(table.trouver(&cles[i]), it == attendu.end() ? nullptr : it->second) << i;
        }
    };
    // Filling up through several growths, with takes among the puts (runs of neighbours
    // collide more often than random addresses).
    for (int tour = 0; tour < 20000; ++tour) {
        const std::size_t i = alea() % (tour < 10000 ? cles.size() : 400);
        if (alea() % 3 == 0) {
            table.enlever(&cles[i]);
            attendu.erase(&cles[i]);
        } else {
            table.mettre(&cles[i], &valeurs[i]);
            attendu[&cles[i]] = &valeurs[i];
        }
        if (tour % 2500 == 0)
            verifier();
    }
    verifier();
    // Taking every key out, one after the other in address order, then in reverse.
    for (int sens = 0; sens < 2; ++sens) {
        for (std::size_t i = 0; i < cles.size(); ++i) {
            table.mettre(&cles[i], &valeurs[i]);
            attendu[&cles[i]] = &valeurs[i];
        }
        for (std::size_t n = 0; n < cles.size(); ++n) {
            const std::size_t i = sens ? cles.size() - 1 - n : n;
            table.enlever(&cles[i]);
            attendu.erase(&cles[i]);
            if (n % 500 == 0)
                verifier();
        }
        verifier();
    }
}

TEST(TableParAdresse, ReplacesRefusesNullAndEmpties)
{
    Cle a, b;
    int x = 1, y = 2;
    ZEVTableParAdresse<Cle, int> table;
    EXPECT_EQ(table.trouver(&a), nullptr);
    table.enlever(&a); // nothing held: nothing happens
    table.mettre(&a, &x);
    table.mettre(&a, &y);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.trouver(&a), &y);
    table.mettre(nullptr, &x);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.trouver(nullptr), nullptr);
    table.mettre(&b, &x);
    table.enlever(&b);
    table.enlever(&b);
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.trouver(&a), &y);
    table.vider();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.trouver(&a), nullptr);
    table.mettre(&b, &x);
    EXPECT_EQ(table.trouver(&b), &x);
}

} // namespace
