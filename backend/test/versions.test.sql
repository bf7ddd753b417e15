-- Every cloud playlist carries a version; a save from a device that has not seen the latest one is
-- refused and changes nothing, so two devices of one coach never overwrite each other.
begin;
create extension if not exists pgtap;
\ir seed-two-coaches.sql
\set rings '''aaaaaaaa-7777-4000-8000-00000000000a'''
\set x '''aaaaaaaa-7777-4000-8000-000000000001'''
\set y '''aaaaaaaa-7777-4000-8000-000000000002'''
\set z '''aaaaaaaa-7777-4000-8000-000000000003'''
select plan(12);

-- A save of "Rings" with the named tracks, from a device that last had `version` (null: never).
create function pg_temp.save(name text, version integer, track_ids text[]) returns uuid
language sql as $$
  select public.save_playlist(
    jsonb_build_object('id', 'aaaaaaaa-7777-4000-8000-00000000000a', 'name', name,
      'version', version, 'track_order', to_jsonb(track_ids)),
    coalesce((select jsonb_agg(jsonb_build_object('id', t, 'title', 'Track', 'duration', 5,
      'storage_path', 'aaaaaaaa-0000-4000-8000-00000000000a/aaaaaaaa-7777-4000-8000-00000000000a/' || t))
      from unnest(track_ids) t), '[]'))
$$;
grant execute on function pg_temp.save(text, integer, text[]) to authenticated;

set local role authenticated;
set local request.jwt.claims to :'claims_a';

select lives_ok(format('select pg_temp.save(%L, null, array[%L, %L])', 'Rings', :x, :y),
  'a playlist new to the cloud is saved without a version');
select results_eq(format('select version from public.playlists where id = %L', :rings),
  array[1], 'it starts at version 1');

-- Device 2 had version 1 and adds Z.
select lives_ok(format('select pg_temp.save(%L, 1, array[%L, %L, %L])', 'Rings', :x, :y, :z),
  'a save from the device that has the latest version is taken');
select results_eq(format('select version from public.playlists where id = %L', :rings),
  array[2], 'and counts one version on');

-- Device 1 still had version 1 and renames.
select throws_ok(format('select pg_temp.save(%L, 1, array[%L, %L])', 'Rings renamed', :x, :y),
  'PT409', null, 'a save from a device that has not seen the latest version is refused');
select throws_ok(format('select pg_temp.save(%L, null, array[%L])', 'Rings again', :x),
  'PT409', null, 'so is one from a device that never had the playlist');
select throws_ok(format('select pg_temp.save(%L, 3, array[%L])', 'Rings ahead', :x),
  'PT409', null, 'and one naming a version the cloud never had');
select throws_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :rings, 'name', 'Rings', 'version', '2'), '[]'),
  '22023', null, 'a version that is not a number is refused');
select results_eq(
  format('select p.name, p.version, array_agg(t.id order by t.id) from public.playlists p
          join public.tracks t on t.playlist_id = p.id where p.id = %L group by p.name, p.version', :rings),
  format('values (%L, 2, array[%L, %L, %L]::uuid[])', 'Rings', :x, :y, :z),
  'the refused saves left the name, the version and all three tracks');

select lives_ok(format('select pg_temp.save(%L, 2, array[%L, %L])', 'Rings renamed', :x, :y),
  'once it has the latest version, the device''s save replaces the cloud copy');

select results_eq(
  format('update public.playlists set name = %L where id = %L returning version', 'Rings direct', :rings),
  array[4], 'a change made past the save function counts a version too');

-- Another coach's copy stays theirs whatever version is named.
set local request.jwt.claims to :'claims_b';
select throws_ok(
  format('select public.save_playlist(%L, %L)',
    jsonb_build_object('id', :list_a, 'name', 'Mine now', 'version', 1), '[]'),
  '23505', null, 'B cannot save over A''s playlist by naming its version');

select * from finish();
rollback;
