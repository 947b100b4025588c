// The five-step set-up wizard: label, products, keyboard, loading, totals.
#pragma once

#include <array>
#include <functional>
#include <vector>

// The modal result of a wizard page.
enum WizardStep { wsBack = 9, wsNext = 10 };

using WizardPage = std::function<int()>;

// Runs the pages from step 1: back goes to the step before, next to the step after, any other result
// ends the wizard, as do back on step 1 and next on step 5. Returns the steps shown, in order.
std::vector<int> RunWizard(const std::array<WizardPage, 5> &pages);
