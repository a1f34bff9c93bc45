// The plot library, loaded the first time a view draws: the menus do not
// wait for it.

let library = null;

export function loadPlotLibrary() {
  library ??= import('./uPlot.esm.js').then((module) => module.default);
  return library;
}
