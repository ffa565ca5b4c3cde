export * from './types';
export * from './constants';
export * from './helpers';
export * from './dates';
export * from './formats';
export * from './persistedValue';
export * from './ranking';
export * from './handicap';
