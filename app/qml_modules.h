#pragma once

class QQmlEngine;

// Makes every QML module of the app importable in an engine (`import Orvane.Theme`, ...) and,
// the first time, enters the pages the modules registered in the route table (`Routes`).
// Every engine the app, its tools or its tests create goes through this once.
void registerOrvaneQml(QQmlEngine &engine);
