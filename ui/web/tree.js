// The menu tree on the left: the menus of the session's root (online or
// offline tree) with their labels in the chosen language; a click opens
// the menu in the main view.

import {api} from './api.js';
import {h, clear, tidy} from './dom.js';
import {t} from './i18n.js';
import {developerView} from './panel.js';
import './texts_page.js';

const MENU = 2;

function isMenu(node) {
  return node.kind === MENU || node.kind === 'menu';
}

export class Tree {
  constructor(container, onOpen) {
    this.container = container;
    this.onOpen = onOpen;
    this.selected = null;
  }

  async load(root) {
    const tree = await api.tree(root);
    this.render(tree);
    return tree;
  }

  render(tree) {
    clear(this.container,
          h('div', {class: 'tree-root-label'}, tidy(tree.label) || tree.name),
          h('ul', {class: 'tree-list', role: 'tree'}, this.node(tree, 0)));
    this.container.dataset.rendered = 'true';
    this.container.dataset.root = tree.name;
    this.mark();
    // Others mark labels of their own (pending edits): the tree is new.
    this.container.dispatchEvent(new CustomEvent('tree-rendered'));
  }

  node(node, depth) {
    const submenus = (node.children ?? []).filter(isMenu);
    const entries = (node.children ?? []).length - submenus.length;
    const toggle = submenus.length ?
      h('button', {type: 'button', class: 'twisty', 'aria-label': t('page.treeToggle'),
                   onclick: (event) => {
                     event.stopPropagation();
                     const item = event.currentTarget.closest('li');
                     item.classList.toggle('collapsed');
                   }}, '') :
      h('span', {class: 'twisty-space'});
    const label = h('button', {type: 'button', class: 'tree-label', dataset: {testid: `tree-${node.name}`, name: node.name},
                               onclick: () => this.onOpen(node.name)},
                    tidy(node.label) || node.name,
                    entries ? h('span', {class: 'count'}, String(entries)) : null,
                    node.readOnly ? h('span', {class: 'badge badge-ro'}, t('page.treeReadOnly')) : null,
                    node.unresolved ? h('span', {class: 'badge badge-invalid'}, t('page.treeUnresolved')) : null,
                    node.loop ? h('span', {class: 'badge badge-invalid'}, t('page.treeLoop')) : null);
    return h('li', {role: 'treeitem'},
             h('div', {class: 'tree-row', style: `--depth:${depth}`}, toggle, label),
             submenus.length ? h('ul', {role: 'group'}, submenus.map((child) => this.node(child, depth + 1))) : null);
  }

  select(name) {
    this.selected = name;
    this.mark();
  }

  // Marks the selected menu; in the developer view each entry's title is
  // its item name.
  mark() {
    const developer = developerView();
    for (const label of this.container.querySelectorAll('.tree-label')) {
      label.classList.toggle('selected', label.dataset.name === this.selected);
      if (developer) label.title = label.dataset.name;
      else label.removeAttribute('title');
    }
  }
}
