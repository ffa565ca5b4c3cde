export { groupStation, isRevoked, localDay, stationLink } from './links';
export {
  baseUrlFor,
  forgetKey,
  rememberKey,
  stationKey,
  useGroupStationLinks,
  useStationLinks,
  useStationsStatus,
  type StationLinks,
} from './useStations';
export { STATION_TEXT } from './strings';
