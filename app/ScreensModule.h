#pragma once

// Registers with the timetable, for each screen the screens module provides, a maker that
// loads the module on first use and then makes the screen through the module's own maker.
// When the module cannot be loaded the student is told so and nothing opens.
void registerScreensModule();
