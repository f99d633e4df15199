#pragma once

// Makes the providers that screens watch known to QML's ProviderValue by their names.
void registerAppProviders();
