// Writes the reference colour table the scheme tests compare against.
// Development-time only: run it from a folder where the npm package
// @material/material-color-utilities is installed (never part of the build), e.g.
//   npm install --prefix /tmp/mcu @material/material-color-utilities@0.4.0
//   MCU_DIR=/tmp/mcu node generate_golden_schemes.mjs > golden_schemes.json
import { register } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

// The 0.4.0 package imports one of its own files without the .js extension; a resolve hook adds it.
const hook = `export async function resolve(spec, ctx, next) {
  try { return await next(spec, ctx); } catch (e) {
    if (spec.startsWith('.') && !spec.endsWith('.js')) return next(spec + '.js', ctx);
    throw e;
  }
}`;
register('data:text/javascript,' + encodeURIComponent(hook));

const base = process.env.MCU_DIR ?? '/tmp/mcu';
const entry = path.join(base, 'node_modules/@material/material-color-utilities/index.js');
const mcu = await import(pathToFileURL(entry).href);
const { Hct, SchemeTonalSpot, MaterialDynamicColors } = mcu;

// Every preset seed, the re-seeded glacier value, the built-in fallback seeds and ordinary seeds.
const seeds = [
  0xFFFFB3C9, 0xFFFF8FB3, 0xFFFF8CC4, 0xFFFF00D4, 0xFFC9A227, 0xFF45B6E5, 0xFF2B6CB0,
  0xFF8DB4C9, 0xFF8DB4C8, 0xFF2F4A5C, 0xFF007AFF, 0xFF0A84FF, 0xFF6750A4, 0xFF00FF00,
  0xFFB00020, 0xFF000000, 0xFFFFFFFF,
];

const roles = [
  'primary', 'onPrimary', 'primaryContainer', 'onPrimaryContainer',
  'primaryFixed', 'primaryFixedDim', 'onPrimaryFixed', 'onPrimaryFixedVariant',
  'secondary', 'onSecondary', 'secondaryContainer', 'onSecondaryContainer',
  'secondaryFixed', 'secondaryFixedDim', 'onSecondaryFixed', 'onSecondaryFixedVariant',
  'tertiary', 'onTertiary', 'tertiaryContainer', 'onTertiaryContainer',
  'tertiaryFixed', 'tertiaryFixedDim', 'onTertiaryFixed', 'onTertiaryFixedVariant',
  'error', 'onError', 'errorContainer', 'onErrorContainer',
  'surface', 'onSurface', 'surfaceDim', 'surfaceBright',
  'surfaceContainerLowest', 'surfaceContainerLow', 'surfaceContainer',
  'surfaceContainerHigh', 'surfaceContainerHighest',
  'surfaceVariant', 'onSurfaceVariant', 'outline', 'outlineVariant',
  'shadow', 'scrim', 'inverseSurface', 'inverseOnSurface', 'inversePrimary', 'surfaceTint',
];

const hex = (argb) => '#' + ((argb >>> 0) & 0xFFFFFF).toString(16).toUpperCase().padStart(6, '0');
const out = { generator: 'material-color-utilities ' + (process.env.MCU_VERSION ?? '0.4.0'), variant: 'tonalSpot', contrast: 0, schemes: [] };
for (const seed of seeds) {
  for (const dark of [false, true]) {
    const scheme = new SchemeTonalSpot(Hct.fromInt(seed), dark, 0.0);
    const colours = {};
    for (const role of roles) colours[role] = hex(MaterialDynamicColors[role].getArgb(scheme));
    out.schemes.push({ seed: hex(seed), dark, colours });
  }
}
process.stdout.write(JSON.stringify(out, null, 1) + '\n');
