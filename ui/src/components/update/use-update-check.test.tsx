import { render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import { AppRoot } from '@/components/app/app-root'
import { fakeBridge } from '@/test/fake-bridge'
import { fakeSystemDarkMode } from '@/test/fake-media-query'
import { preloadLaterScreens } from '@/test/preload-later-screens'
import type { UpdateOffer } from './update-offer'

const offer: UpdateOffer = {
  rid: 3,
  currentVersion: '0.7.1',
  version: '0.8.0',
  date: null,
  body: 'notes',
  rawJson: {},
}

function tools(present: boolean) {
  return {
    check_requirements: () => {
      if (!present) throw { code: 'GhqNotFound' }
      return true
    },
    list_repositories: () => [],
  }
}

describe('the update check in the application layout', () => {
  preloadLaterScreens()

  it('shows the offer in the main frame; Later releases it for the rest of the page', async () => {
    fakeSystemDarkMode(false)
    const bridge = fakeBridge({
      ...tools(true),
      'plugin:updater|check': () => offer,
      'plugin:resources|close': () => null,
    })
    render(<AppRoot />)
    expect(await screen.findByText('A new version 0.8.0 is available.')).toBeInTheDocument()
    expect(screen.getByText('Please select a repository')).toBeInTheDocument()
    await userEvent.click(screen.getByRole('button', { name: 'Later' }))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(bridge).toHaveBeenCalledWith('plugin:resources|close', { rid: 3 })
    expect(bridge.mock.calls.filter(([c]) => c === 'plugin:updater|check')).toHaveLength(1)
  })

  it('ignores a failure to release the offer', async () => {
    fakeSystemDarkMode(false)
    fakeBridge({
      ...tools(true),
      'plugin:updater|check': () => offer,
      'plugin:resources|close': () => {
        throw 'resource id 3 is invalid'
      },
    })
    render(<AppRoot />)
    await userEvent.click(await screen.findByRole('button', { name: 'Later' }))
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it('checks over the setup screen too but never shows the offer there', async () => {
    fakeSystemDarkMode(false)
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const bridge = fakeBridge({ ...tools(false), 'plugin:updater|check': () => offer })
    render(<AppRoot />)
    expect(await screen.findByText('Setup Required')).toBeInTheDocument()
    await waitFor(() => expect(bridge).toHaveBeenCalledWith('plugin:updater|check', {}))
    expect(screen.queryByRole('dialog')).toBeNull()
  })

  it.each([
    ['no newer version', () => null, 0],
    ['a failed check', () => { throw 'cannot reach the update server' }, 1],
  ])('shows nothing on %s', async (_case, check, lines) => {
    fakeSystemDarkMode(false)
    const debug = vi.spyOn(console, 'debug').mockImplementation(() => {})
    const bridge = fakeBridge({ ...tools(true), 'plugin:updater|check': check })
    render(<AppRoot />)
    expect(await screen.findByText('Please select a repository')).toBeInTheDocument()
    await waitFor(() => expect(bridge).toHaveBeenCalledWith('plugin:updater|check', {}))
    await new Promise((r) => setTimeout(r, 0))
    expect(screen.queryByRole('dialog')).toBeNull()
    expect(debug).toHaveBeenCalledTimes(lines)
    if (lines) expect(debug).toHaveBeenCalledWith('Update check skipped:', 'cannot reach the update server')
  })
})
