/*
 * Walks the five pages as back and next dictate, recording each visit; reaching step 0 or 6 ends
 * the walk.
 */
#include "unitWizard.h"

std::vector<int> RunWizard(const std::array<WizardPage, 5> &pages) {
    std::vector<int> shown;
    int step = 1;
    while (step >= 1 && step <= 5) {
        shown.push_back(step);
        // An empty page yields 0, which ends the wizard.
        const int result = pages[size_t(step - 1)] ? pages[size_t(step - 1)]() : 0;
        if (result == wsBack)
            --step;
        else if (result == wsNext)
            ++step;
        else
            step = 0;
    }
    return shown;
}
