import { render, screen, waitFor } from '@testing-library/react'
import userEvent from '@testing-library/user-event'
import { describe, expect, it, vi } from 'vitest'
import { fakeBridge } from '@/test/fake-bridge'
import { fakeSystemDarkMode } from '@/test/fake-media-query'
import { preloadLaterScreens } from '@/test/preload-later-screens'
import { AppRoot } from './app-root'

const repos = [
  { name: 'alpha', path: '/ghq/h/u/alpha' },
  { name: 'beta', path: '/ghq/h/u/beta' },
]

function quietConsole() {
  return vi.spyOn(console, 'error').mockImplementation(() => {})
}

describe('AppRoot', () => {
  preloadLaterScreens()

  it('lists the repositories when both tools are there, and shows the one selected', async () => {
    fakeSystemDarkMode(false)
    fakeBridge({ check_requirements: () => true, list_repositories: () => repos })
    render(<AppRoot />)
    expect(screen.getByText('Loading...')).toBeInTheDocument()
    await userEvent.click(await screen.findByRole('button', { name: 'beta' }))
    expect(await screen.findByRole('heading', { name: 'beta' })).toBeInTheDocument()
    expect(screen.queryByText('Please select a repository')).toBeNull()
  })

  it.each([
    ['GhqNotFound', { code: 'GhqNotFound' }],
    ['GitNotFound', { code: 'GitNotFound' }],
    ['a refused call', 'Command check_requirements not found'],
  ])('shows the setup screen naming both tools on %s', async (_case, rejection) => {
    fakeSystemDarkMode(false)
    const errors = quietConsole()
    const bridge = fakeBridge({
      check_requirements: () => {
        throw rejection
      },
    })
    render(<AppRoot />)
    expect(await screen.findByText('Setup Required')).toBeInTheDocument()
    expect(screen.getByText('ghq is not installed or not in PATH.')).toBeInTheDocument()
    expect(screen.getByText('git is not installed or not in PATH.')).toBeInTheDocument()
    expect(screen.getByRole('button', { name: 'Retry' })).toBeInTheDocument()
    expect(errors).toHaveBeenCalledWith(rejection)
    expect(bridge).not.toHaveBeenCalledWith('list_repositories', expect.anything())
  })

  it('keeps the selection and the old list when a refresh fails', async () => {
    fakeSystemDarkMode(false)
    const errors = quietConsole()
    let listing: () => unknown = () => repos
    fakeBridge({ check_requirements: () => true, list_repositories: () => listing() })
    render(<AppRoot />)
    await userEvent.click(await screen.findByRole('button', { name: 'alpha' }))
    const failure = { code: 'ExecError', details: { message: 'ghq failed', stderr: '' } }
    listing = () => {
      throw failure
    }
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    await waitFor(() => expect(errors).toHaveBeenCalledWith('Failed to load repositories:', failure))
    expect(screen.getByRole('button', { name: 'beta' })).toBeInTheDocument()
    expect(await screen.findByRole('heading', { name: 'alpha' })).toBeInTheDocument()
  })

  it('keeps showing a selected repository that a refresh no longer lists', async () => {
    fakeSystemDarkMode(false)
    let listing = repos
    fakeBridge({ check_requirements: () => true, list_repositories: () => listing })
    render(<AppRoot />)
    await userEvent.click(await screen.findByRole('button', { name: 'alpha' }))
    listing = [repos[1]]
    await userEvent.click(screen.getByRole('button', { name: 'Refresh' }))
    await waitFor(() => expect(screen.queryByRole('button', { name: 'alpha' })).toBeNull())
    expect(await screen.findByRole('heading', { name: 'alpha' })).toBeInTheDocument()
    expect(document.querySelector('[aria-current]')).toBeNull()
  })
})
